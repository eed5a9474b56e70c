/*
 * Resolves where files are kept. The path getters fill an empty field with a default beside the
 * program on first read, unless the owner is Projetando(), and store it. GetPath builds the save
 * folder from a base by appending the CNPJ, model, month, day and literal segments in that order,
 * then creates it. The event and download helpers call GetPath with their own base and literal.
 * Assign reads the source through its getters, so the copy holds filled-in defaults.
 */
#include "dfe/TArquivosConf.h"

#include <cstdio>
#include <filesystem>

#include "dfe/PastaDosSchemas.h"
#include "dfe/TConfiguracoes.h"
#include "dfe/TZeltDFe.h"
#include "xml/CNPJ.h"
#include "xml/Texto.h"

namespace quorel {

namespace {

bool TerminaCom(std::string_view s, std::string_view fim) {
  return s.size() >= fim.size() && s.substr(s.size() - fim.size()) == fim;
}

void CriarPasta(const std::string& pasta) {
  // An empty path creates nothing; create_directories raises std::filesystem_error when it fails.
  if (!pasta.empty() && !std::filesystem::is_directory(pasta)) std::filesystem::create_directories(pasta);
}

}  // namespace

TArquivosConf::TArquivosConf(TConfiguracoes& AConfiguracoes) : FConfiguracoes(AConfiguracoes) {}

void TArquivosConf::Assign(const TArquivosConf& DeArquivosConf) {
  // Through the source's getters, which fill in its defaults first.
  const TArquivosConf& de = DeArquivosConf;
  FPathSalvar = de.PathSalvar();
  FPathSchemas = de.PathSchemas();
  FIniServicos = de.IniServicos();
  FSalvar = de.FSalvar;
  FAdicionarLiteral = de.FAdicionarLiteral;
  FSepararPorCNPJ = de.FSepararPorCNPJ;
  FSepararPorModelo = de.FSepararPorModelo;
  // Through the setters, in this order, so a day split always brings the month split with it.
  SetSepararPorMes(de.FSepararPorMes);
  SetSepararPorDia(de.FSepararPorDia);
}

std::string TArquivosConf::PastaPadrao(std::string& campo, const char* subpasta) const {
  // The default is written into the mutable field, so later reads keep it without consulting the
  // program folder again.
  if (campo.empty() && !FConfiguracoes.Owner().Projetando()) campo = PastaDoPrograma() + subpasta;
  campo = ComBarraFinal(Aparar(campo));
  return campo;
}

std::string TArquivosConf::PathSalvar() const {
  return PastaPadrao(FPathSalvar, "Docs");
}

std::string TArquivosConf::PathSchemas() const {
  // An installed program has no Schemas folder of its own: it reads the installed one.
  if (FPathSchemas.empty() && !FConfiguracoes.Owner().Projetando()) FPathSchemas = PastaDosSchemas();
  return PastaPadrao(FPathSchemas, "Schemas");
}

std::string TArquivosConf::IniServicos() const {
  if (FIniServicos.empty() && !FConfiguracoes.Owner().Projetando())
    FIniServicos = PastaDoPrograma() + FConfiguracoes.WebServices().ResourceName() + ".ini";
  return FIniServicos;
}

void TArquivosConf::SetSepararPorMes(bool v) {
  FSepararPorMes = v;
  if (!v) FSepararPorDia = false;
}

void TArquivosConf::SetSepararPorDia(bool v) {
  FSepararPorDia = v;
  if (v) FSepararPorMes = true;
}

std::string TArquivosConf::GetPath(const std::string& APath, const std::string& ALiteral,
                                   const std::string& CNPJ, TDataHora Data) {
  std::string pasta = APath.empty() ? PathSalvar() : APath;

  if (FSepararPorCNPJ) {
    // Letters and digits: an alphanumeric CNPJ gets a folder of its own, not its digits'.
    std::string cnpj = CaracteresCNPJ(CNPJ);
    // With no CNPJ from the caller, the certificate's CNPJ is used; when both are empty, no CNPJ
    // folder is added.
    if (cnpj.empty()) cnpj = CaracteresCNPJ(FConfiguracoes.Owner().SSL().CertCNPJ());
    if (!cnpj.empty()) pasta = ComBarraFinal(pasta) + cnpj;
  }

  if (FSepararPorModelo) pasta = ComBarraFinal(pasta) + FConfiguracoes.Owner().GetNomeModeloDFe();

  if (FSepararPorMes) {
    if (Data.Vazia()) Data = TDataHora::Agora();
    char mes[16];
    std::snprintf(mes, sizeof mes, "%04d%02u", Data.Ano(), Data.Mes());
    // For March 2017, mes is "201703"; it is not appended when it already appears anywhere in the
    // path.
    if (pasta.find(mes) == std::string::npos) pasta = ComBarraFinal(pasta) + mes;
    if (FSepararPorDia) {
      // Looked for in the whole path, so day 17 adds nothing under a month folder 201703.
      char dia[8];
      std::snprintf(dia, sizeof dia, "%02u", Data.Dia());
      if (pasta.find(dia) == std::string::npos) pasta = ComBarraFinal(pasta) + dia;
    }
  }

  if (FAdicionarLiteral && !ALiteral.empty() && !TerminaCom(pasta, ALiteral))
    pasta = ComBarraFinal(pasta) + ALiteral;

  CriarPasta(pasta);
  return pasta;
}

std::string TArquivosConf::GetPathEventoDe(const std::string& APathEvento, TdoxTpEvento tipoEvento,
                                           const std::string& CNPJ, TDataHora Data) {
  // With FAdicionarLiteral off, neither "Evento" nor the per-type folder is added, so events go to
  // the plain save folder.
  std::string pasta = GetPath(APathEvento, "Evento", CNPJ, Data);
  if (FAdicionarLiteral) {
    pasta = ComBarraFinal(pasta) + NomePastaEvento(tipoEvento);
    CriarPasta(pasta);
  }
  return pasta;
}

std::string TArquivosConf::GetPathDownloadDe(TDownloadConf& download, const std::string& xNome,
                                             const std::string& CNPJ, TDataHora Data) {
  // An empty download path is set to PathSalvar and kept in the download settings for later calls.
  if (download.PathDownload().empty()) download.SetPathDownload(PathSalvar());
  // A name folder, stripped of accents, is added only when SepararPorNome is on and xNome is not
  // empty.
  const std::string base = download.SepararPorNome() && !xNome.empty()
                               ? ComBarraFinal(download.PathDownload()) + SemAcentos(xNome)
                               : download.PathDownload();
  return GetPath(base, "Down", CNPJ, Data);
}

}  // namespace quorel
