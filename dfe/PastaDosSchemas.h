#pragma once
// Where the official XSDs are: the "Schemas" folder beside the program (build tree, or a copied
// program folder), else the installed one (<prefix>/share/quorel/Schemas beside <prefix>/bin).

#include <string>

namespace quorel {

// The schema root with a final "/": PastaDoPrograma() + "Schemas/" when that folder exists, else the
// installed folder when that one exists, else PastaDoPrograma() + "Schemas/" all the same.
std::string PastaDosSchemas();
std::string PastaDosSchemas(const std::string& pastaDoPrograma);

}  // namespace quorel
