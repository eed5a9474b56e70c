#pragma once
// Options of the XML writer.

#include <string>

namespace quorel {

// How a writer's alert reads unless configured otherwise.
inline constexpr const char* kFormatoAlertaPadrao = "TAG:%TAGNIVEL% ID:%ID%/%TAG%(%DESCRICAO%) - %MSG%.";

class TGeradorOpcoes {
 public:
  char DecimalChar() const { return FDecimalChar; }
  void SetDecimalChar(char v) { FDecimalChar = v; }
  // Checks fields and collects alerts without writing them.
  bool SomenteValidar() const { return FSomenteValidar; }
  void SetSomenteValidar(bool v) { FSomenteValidar = v; }
  bool IdentarXML() const { return FIdentarXML; }
  void SetIdentarXML(bool v) { FIdentarXML = v; }
  bool RetirarEspacos() const { return FRetirarEspacos; }
  void SetRetirarEspacos(bool v) { FRetirarEspacos = v; }
  bool RetirarAcentos() const { return FRetirarAcentos; }
  void SetRetirarAcentos(bool v) { FRetirarAcentos = v; }
  // Working state of the writer: current indentation level.
  int NivelIdentacao() const { return FNivelIdentacao; }
  void SetNivelIdentacao(int v) { FNivelIdentacao = v; }
  int TamanhoIdentacao() const { return FTamanhoIdentacao; }
  void SetTamanhoIdentacao(int v) { FTamanhoIdentacao = v; }
  bool SuprimirDecimais() const { return FSuprimirDecimais; }
  void SetSuprimirDecimais(bool v) { FSuprimirDecimais = v; }
  bool TagVaziaNoFormatoResumido() const { return FTagVaziaNoFormatoResumido; }
  void SetTagVaziaNoFormatoResumido(bool v) { FTagVaziaNoFormatoResumido = v; }
  // Template of one alert line; %TAGNIVEL%, %TAG%, %ID%, %MSG% and %DESCRICAO% are filled in.
  const std::string& FormatoAlerta() const { return FFormatoAlerta; }
  void SetFormatoAlerta(std::string v) { FFormatoAlerta = std::move(v); }

 private:
  char FDecimalChar = '.';
  bool FSomenteValidar = false;
  bool FIdentarXML = false;
  bool FRetirarEspacos = true;
  bool FRetirarAcentos = true;
  int FNivelIdentacao = 0;
  int FTamanhoIdentacao = 3;
  bool FSuprimirDecimais = false;
  bool FTagVaziaNoFormatoResumido = true;
  std::string FFormatoAlerta = kFormatoAlertaPadrao;
};

}  // namespace quorel
