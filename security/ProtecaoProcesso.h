#pragma once
// What a program holding passwords and PINs does for itself at start.

namespace quorel {

// Turns core dumps off for this process and its children, as ssh-agent does: no core file
// (RLIMIT_CORE 0) and not dumpable (PR_SET_DUMPABLE 0, which also keeps other processes of the same
// user from attaching a debugger or reading /proc/<pid>/mem). A dump taken during a call would hold
// the certificate's password. Raises EZeltDFeException with the system's reason when refused.
void DesligarDespejoDeMemoria();

}  // namespace quorel
