/*
 * Walks the family folders under Logs and the UF folders inside them. In each folder it deletes
 * day archives past the retention and packs older loose log files into one zip per day.
 * ManterPasta sorts a folder's names into days to pack and archives to delete. EmpacotarDia reads
 * any existing archive for that day, adds the loose files, rewrites the archive through
 * GravarArquivoAtomico and only then removes the loose files. The Empacotados count in the result
 * is shared by every folder, so the MaxArquivos bound covers the whole call.
 */
#include "retencao/RetencaoLogs.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string_view>
#include <system_error>

#include "xml/ArquivoAtomico.h"
#include "xml/ArquivoLimitado.h"
#include "xml/Descritor.h"

namespace quorel::retencao {

namespace {

namespace fs = std::filesystem;

// A request or reply is bounded far below this by the transport; a day's archive of one folder holds
// a few MB.
constexpr std::size_t kLimiteLog = std::size_t{64} << 20;
// Bound for reading an existing day archive whole into memory.
constexpr std::size_t kLimiteArquivoDoDia = std::size_t{512} << 20;

struct TFecharLeitura {
  void operator()(archive* a) const { archive_read_free(a); }
};
struct TFecharEscrita {
  void operator()(archive* a) const { archive_write_free(a); }
};
struct TLiberarEntrada {
  void operator()(archive_entry* e) const { archive_entry_free(e); }
};
using TLeituraZip = std::unique_ptr<archive, TFecharLeitura>;
using TEscritaZip = std::unique_ptr<archive, TFecharEscrita>;
using TEntradaZip = std::unique_ptr<archive_entry, TLiberarEntrada>;

// Raised for libarchive failures and for files refused here; each is caught per file or per day
// and becomes a warning.
class EZip : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// ARCHIVE_WARN and better results pass; only worse results throw.
void Conferir(archive* a, int r, std::string_view oQue) {
  if (r < ARCHIVE_WARN) {
    const char* texto = archive_error_string(a);
    throw EZip(std::string(oQue) + ": " + (texto != nullptr ? texto : "erro desconhecido"));
  }
}

bool Digitos(std::string_view s) {
  return !s.empty() && std::ranges::all_of(s, [](char c) { return c >= '0' && c <= '9'; });
}

// "yyyymmddhhnnss[_n]-<parte>.xml|.txt", as the calls name their files.
bool NomeDeLog(std::string_view n) {
  // The shortest valid name is 14 digits, a dash, one character and a four-character extension: 20
  // characters in all.
  if (n.size() < 20 || n.size() > 200 || !Digitos(n.substr(0, 14))) return false;
  std::string_view resto = n.substr(14);
  // An optional "_n" suffix of one to five digits; h is the dash's position within resto, so h at
  // most 6 allows "_12345-".
  if (resto.front() == '_') {
    const std::size_t h = resto.find('-');
    if (h == std::string_view::npos || h > 6 || !Digitos(resto.substr(1, h - 1))) return false;
    resto = resto.substr(h);
  }
  if (resto.front() != '-' || !(resto.ends_with(".xml") || resto.ends_with(".txt"))) return false;
  // The character check also covers the leading dash and the extension, which keeps slashes and
  // any path separator out.
  return std::ranges::all_of(resto, [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' ||
           c == '_' || c == '.';
  });
}

bool NomeDeArquivoDoDia(std::string_view n) {
  // Exactly eight digits followed by ".zip", for example "20261211.zip".
  return n.size() == 12 && Digitos(n.substr(0, 8)) && n.substr(8) == ".zip";
}

// The day a name begins with, when it is a real date.
std::optional<TDataHora> DiaDoNome(std::string_view n) {
  // Callers have already checked that the first eight characters are digits, so no sign or letter
  // reaches this parser.
  const auto num = [&](std::size_t p, std::size_t k) {
    int v = 0;
    for (char c : n.substr(p, k)) v = v * 10 + (c - '0');
    return v;
  };
  const std::chrono::year_month_day d{std::chrono::year{num(0, 4)},
                                      std::chrono::month{static_cast<unsigned>(num(4, 2))},
                                      std::chrono::day{static_cast<unsigned>(num(6, 2))}};
  // Digits that do not form a real date, such as month 13, give nullopt, and ManterPasta skips the
  // name.
  if (!d.ok()) return std::nullopt;
  return TDataHora::De(num(0, 4), static_cast<unsigned>(num(4, 2)), static_cast<unsigned>(num(6, 2)));
}

struct TLog {
  std::string Nome;
  std::string Bytes;
  std::int64_t Modificado = 0;
};

// The file's bytes, opened without following a link and only when it is a regular file.
TLog LerLog(const fs::path& arquivo) {
  // O_NOFOLLOW refuses a final symbolic link; O_NONBLOCK keeps open from waiting on a FIFO, which
  // fstat then rejects as not regular.
  const TDescritor fd(::open(arquivo.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (fd.Fd() < 0) throw std::system_error(errno, std::generic_category(), arquivo.string());
  struct stat st {};
  if (::fstat(fd.Fd(), &st) != 0) throw std::system_error(errno, std::generic_category(), arquivo.string());
  if (!S_ISREG(st.st_mode)) throw EZip(arquivo.string() + ": não é um arquivo comum");
  if (static_cast<std::size_t>(st.st_size) > kLimiteLog) throw EZip(arquivo.string() + ": maior que 64 MB");
  // The buffer is sized from fstat: a file that shrinks meanwhile is cut to what was read, and one
  // that grows is read only up to the old size.
  TLog r{arquivo.filename().string(), std::string(static_cast<std::size_t>(st.st_size), '\0'), st.st_mtime};
  std::size_t lidos = 0;
  while (lidos < r.Bytes.size()) {
    const ssize_t n = ::read(fd.Fd(), r.Bytes.data() + lidos, r.Bytes.size() - lidos);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw std::system_error(errno, std::generic_category(), arquivo.string());
    if (n == 0) break;
    lidos += static_cast<std::size_t>(n);
  }
  r.Bytes.resize(lidos);
  return r;
}

// The entries of a day's archive written earlier (a pass cut by the bound, or a run that wrote late).
std::vector<TLog> LerArquivoDoDia(const fs::path& zip) {
  const std::string bytes = LerArquivoLimitado(zip.string(), kLimiteArquivoDoDia, "Arquivo de logs");
  TLeituraZip r(archive_read_new());
  if (!r) throw std::bad_alloc();
  Conferir(r.get(), archive_read_support_format_zip(r.get()), zip.string());
  Conferir(r.get(), archive_read_open_memory(r.get(), bytes.data(), bytes.size()), zip.string());
  std::vector<TLog> entradas;
  archive_entry* e = nullptr;
  int s = ARCHIVE_OK;
  while ((s = archive_read_next_header(r.get(), &e)) == ARCHIVE_OK) {
    const char* nome = archive_entry_pathname(e);
    if (nome == nullptr || !NomeDeLog(nome) || archive_entry_size(e) < 0 ||
        static_cast<std::size_t>(archive_entry_size(e)) > kLimiteLog)
      throw EZip(zip.string() + ": entrada que não é um log deste programa");
    // Entry names must follow the same rule as loose files, so an archive holding anything else is
    // refused as a whole rather than rewritten.
    TLog l{nome, std::string(static_cast<std::size_t>(archive_entry_size(e)), '\0'), archive_entry_mtime(e)};
    const la_ssize_t n = archive_read_data(r.get(), l.Bytes.data(), l.Bytes.size());
    // n becomes an error code only when it is negative; a short read shrinks the entry to the
    // bytes that arrived.
    Conferir(r.get(), static_cast<int>(n < 0 ? n : ARCHIVE_OK), zip.string());
    l.Bytes.resize(static_cast<std::size_t>(n));
    entradas.push_back(std::move(l));
  }
  // The loop ends on EOF or on an error, and only EOF counts as success.
  Conferir(r.get(), s == ARCHIVE_EOF ? ARCHIVE_OK : s, zip.string());
  return entradas;
}

// Write callback that appends each block to the std::string passed as client data, so the archive
// is built in memory.
la_ssize_t Acrescentar(archive*, void* destino, const void* bytes, size_t n) {
  static_cast<std::string*>(destino)->append(static_cast<const char*>(bytes), n);
  return static_cast<la_ssize_t>(n);
}

std::string Compactar(const std::vector<TLog>& logs) {
  std::string zip;
  TEscritaZip a(archive_write_new());
  if (!a) throw std::bad_alloc();
  Conferir(a.get(), archive_write_set_format_zip(a.get()), "zip");
  Conferir(a.get(), archive_write_zip_set_compression_deflate(a.get()), "zip");
  // A last block of one byte keeps the output from being padded out to a full block.
  Conferir(a.get(), archive_write_set_bytes_in_last_block(a.get(), 1), "zip");
  Conferir(a.get(), archive_write_open(a.get(), &zip, nullptr, &Acrescentar, nullptr), "zip");
  for (const TLog& l : logs) {
    TEntradaZip e(archive_entry_new());
    if (!e) throw std::bad_alloc();
    archive_entry_set_pathname(e.get(), l.Nome.c_str());
    archive_entry_set_filetype(e.get(), AE_IFREG);
    archive_entry_set_perm(e.get(), 0600);
    archive_entry_set_size(e.get(), static_cast<la_int64_t>(l.Bytes.size()));
    archive_entry_set_mtime(e.get(), l.Modificado, 0);
    Conferir(a.get(), archive_write_header(a.get(), e.get()), l.Nome);
    if (archive_write_data(a.get(), l.Bytes.data(), l.Bytes.size()) < 0)
      Conferir(a.get(), ARCHIVE_FATAL, l.Nome);
  }
  Conferir(a.get(), archive_write_close(a.get()), "zip");
  return zip;
}

// Packs one day's loose files of a folder into its archive, then removes them.
std::size_t EmpacotarDia(const fs::path& pasta, const std::string& dia, const std::vector<std::string>& nomes,
                         std::vector<std::string>& avisos) {
  const fs::path zip = pasta / (dia + ".zip");
  std::vector<TLog> logs;
  std::set<std::string> guardados;
  std::error_code ec;
  // An existing archive's entries are read first and kept, so rewriting it loses nothing already
  // packed; if reading fails, this throws and ManterPasta skips the whole day.
  if (fs::exists(fs::symlink_status(zip, ec))) {
    logs = LerArquivoDoDia(zip);
    for (const TLog& l : logs) guardados.insert(l.Nome);
  }
  std::vector<fs::path> prontos;
  for (const std::string& n : nomes) {
    try {
      // Already inside (a pass that stopped between the archive and the removal): only remove it.
      if (!guardados.contains(n)) logs.push_back(LerLog(pasta / n));
      // A file that failed to read never enters prontos, so it is never removed.
      prontos.push_back(pasta / n);
    } catch (const std::exception& e) {
      avisos.push_back(std::string("Logs: ") + e.what() + "; mantido fora do arquivo");
    }
  }
  // The archive is written before anything is removed. A stop between the two leaves files both
  // packed and loose, and the next pass only removes them, through guardados.
  GravarArquivoAtomico(zip.string(), Compactar(logs), 0600);
  for (const fs::path& p : prontos)
    if (::unlink(p.c_str()) != 0 && errno != ENOENT)
      avisos.push_back("Logs: " + p.string() + ": " + std::generic_category().message(errno));
  // The count includes files that were already inside the archive and files whose unlink failed.
  return prontos.size();
}

// One folder's files: archives past the days deleted, whole old days packed, within the bound.
void ManterPasta(const fs::path& pasta, TDataHora hoje, const TOpcoesRetencaoLogs& opcoes,
                 TResultadoRetencaoLogs& r) {
  // Example: when today is the 13th this gives the 11th, so a loose file dated the 11th or earlier
  // is packed and one dated the 12th or 13th is left alone.
  const TDataHora ultimoEmpacotado = hoje - std::chrono::days{2};
  std::error_code ec;
  std::map<std::string, std::vector<std::string>> porDia;
  std::vector<fs::path> vencidos;
  for (const fs::directory_entry& a : fs::directory_iterator(pasta, ec)) {
    const std::string n = a.path().filename().string();
    // is_regular_file follows links, so the is_symlink test is what keeps links out.
    if (!a.is_regular_file(ec) || a.is_symlink(ec)) continue;
    const bool log = NomeDeLog(n);
    if (!log && !NomeDeArquivoDoDia(n)) continue;
    const std::optional<TDataHora> dia = DiaDoNome(n);
    if (!dia) continue;
    // Loose logs are grouped by their eight-digit day. An archive is deleted only when ManterDias
    // is non-zero and its day comes before today minus ManterDias.
    if (log && *dia <= ultimoEmpacotado)
      porDia[n.substr(0, 8)].push_back(n);
    else if (!log && opcoes.ManterDias > 0 && *dia < hoje - std::chrono::days{opcoes.ManterDias})
      vencidos.push_back(a.path());
  }
  if (ec) r.Avisos.push_back("Logs: " + pasta.string() + ": " + ec.message());
  for (const fs::path& v : vencidos) {
    if (::unlink(v.c_str()) == 0)
      ++r.Apagados;
    else
      r.Avisos.push_back("Logs: " + v.string() + ": " + std::generic_category().message(errno));
  }
  // std::map visits the days oldest first, so the bound is spent on the oldest files.
  for (auto& [dia, nomes] : porDia) {
    // What is left of the budget this call shares across folders; min keeps the subtraction from
    // wrapping below zero.
    const std::size_t resta = opcoes.MaxArquivos - std::min(opcoes.MaxArquivos, r.Empacotados);
    if (resta == 0) {
      r.Pendente = true;
      return;
    }
    if (nomes.size() > resta) {
      // Sorting puts the earliest timestamps first, so a day that is cut short is finished in
      // order on later calls.
      std::ranges::sort(nomes);
      nomes.resize(resta);
      r.Pendente = true;
    }
    try {
      r.Empacotados += EmpacotarDia(pasta, dia, nomes, r.Avisos);
    } catch (const std::exception& e) {
      r.Avisos.push_back("Logs: " + (pasta / (dia + ".zip")).string() + ": " + e.what());
    }
  }
}

// A folder of its own, never one reached through a link.
bool PastaPropria(const fs::directory_entry& e) {
  std::error_code ec;
  return e.is_directory(ec) && !e.is_symlink(ec);
}

}  // namespace

TResultadoRetencaoLogs AplicarRetencaoLogs(const fs::path& pastaLogs, TDataHora agora,
                                           const TOpcoesRetencaoLogs& opcoes) {
  TResultadoRetencaoLogs r;
  std::error_code ec;
  fs::directory_iterator familias(pastaLogs, ec);
  // Also returns the empty result when the folder exists but cannot be listed.
  if (ec) return r;  // no Logs yet: nothing to keep
  for (const fs::directory_entry& f : familias) {
    if (!PastaPropria(f)) continue;
    ManterPasta(f.path(), agora.Data(), opcoes, r);
    // The panorama writes each UF's calls in a folder of its own under the family's.
    for (const fs::directory_entry& uf : fs::directory_iterator(f.path(), ec))
      if (PastaPropria(uf)) ManterPasta(uf.path(), agora.Data(), opcoes, r);
  }
  return r;
}

}  // namespace quorel::retencao
