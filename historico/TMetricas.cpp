/*
 * Keeps, under one mutex, the latest state of each service, keyed by UF, family and environment,
 * along with each certificate's days to expiry. Texto renders these as Prometheus text exposition:
 * gauges, a cumulative duration histogram, and escaped label values. Registrar and
 * RegistrarCertificado update the state, and Texto reads it under the same lock.
 */
#include "historico/TMetricas.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace quorel::historico {

namespace {

// The shortest text that reads back as v ("0.1", not "0.10000000000000001"); never depends on
// the locale.
std::string Numero(double v) {
  // Whole values below 1e15 are written as integers, for example 2 as "2"; the bound keeps the
  // int64 cast in range.
  if (v == std::trunc(v) && std::fabs(v) < 1e15) return std::to_string(static_cast<std::int64_t>(v));
  char b[64];
  // Raises the precision until strtod reads the text back as v; 17 significant digits always
  // round-trip a double. For 0.1, "%.1g" already gives "0.1", and the loop stops.
  for (int precisao = 1; precisao <= 17; ++precisao) {
    std::snprintf(b, sizeof b, "%.*g", precisao, v);
    for (char& c : b)
      if (c == ',') c = '.';
    if (std::strtod(b, nullptr) == v) break;
  }
  std::string s = b;
  // Turns any decimal comma from a locale's snprintf into the dot the exposition format needs.
  for (char& c : s)
    if (c == ',') c = '.';
  return s;
}

void Cabecalho(std::ostringstream& s, const char* nome, const char* tipo, const char* ajuda) {
  // Each metric gets its HELP and TYPE lines before its samples.
  s << "# HELP " << nome << " " << ajuda << "\n# TYPE " << nome << " " << tipo << "\n";
}

}  // namespace

// Escapes backslash, double quote and newline, the characters a label value must escape.
std::string EscaparRotulo(std::string_view v) {
  std::string s;
  s.reserve(v.size());
  for (char c : v) {
    if (c == '\\') {
      s += "\\\\";
    } else if (c == '"') {
      s += "\\\"";
    } else if (c == '\n') {
      s += "\\n";
    } else {
      s += c;
    }
  }
  return s;
}

void TMetricas::Registrar(const std::vector<TRegistroHistorico>& Registros) {
  const std::lock_guard trava(FTrava);
  for (const TRegistroHistorico& r : Registros) {
    if (!r.ServicoExiste()) continue;
    // operator[] creates a zeroed entry the first time a service is seen.
    TServico& s = FServicos[{r.UF, r.Familia, r.Ambiente}];
    s.EmOperacao = r.EmOperacao();
    // A row with no cStat, meaning no response was read, records 0, as the HELP text says.
    s.cStat = r.cStat.value_or(0);
    s.MomentoMs = r.MomentoMs;
    // Only a known value replaces the stored one, so a later run with an unknown value keeps the
    // last known state.
    if (r.ServidorVerificado) s.ServidorVerificado = r.ServidorVerificado;
    // Rows without a call still update the state gauges but not the histogram.
    if (!r.HouveChamada()) continue;
    const double segundos = static_cast<double>(r.DuracaoMs) / 1000.0;
    std::size_t i = 0;
    while (i < kLimitesDuracao.size() && segundos > kLimitesDuracao[i]) ++i;
    ++s.Baldes[i];
    ++s.Contagem;
    s.Soma += segundos;
  }
}

void TMetricas::RegistrarCertificado(const std::string& Serie, int DiasParaVencer) {
  if (Serie.empty()) return;
  const std::lock_guard trava(FTrava);
  FCertificados[Serie] = DiasParaVencer;
}

std::string TMetricas::Texto() const {
  const std::lock_guard trava(FTrava);
  std::ostringstream s;
  const auto rotulos = [](const TChave& k) {
    return "uf=\"" + EscaparRotulo(std::get<0>(k)) + "\",familia=\"" +
           EscaparRotulo(NomeFamilia(std::get<1>(k))) + "\",ambiente=\"" +
           EscaparRotulo(NomeAmbiente(std::get<2>(k))) + "\"";
  };
  Cabecalho(s, "quorel_servico_em_operacao", "gauge",
            "1 quando a última verificação do serviço respondeu cStat 107, senão 0.");
  for (const auto& [k, v] : FServicos)
    s << "quorel_servico_em_operacao{" << rotulos(k) << "} " << v.EmOperacao << "\n";
  Cabecalho(s, "quorel_status_cstat", "gauge",
            "cStat da última resposta do serviço (0: nenhuma resposta lida).");
  for (const auto& [k, v] : FServicos) s << "quorel_status_cstat{" << rotulos(k) << "} " << v.cStat << "\n";
  Cabecalho(s, "quorel_status_duracao_segundos", "histogram", "Duração das chamadas ao serviço de status.");
  for (const auto& [k, v] : FServicos) {
    // Buckets are stored per range and summed here, because Prometheus buckets are cumulative; the
    // final +Inf sum equals Contagem.
    std::uint64_t acumulado = 0;
    for (std::size_t i = 0; i <= kLimitesDuracao.size(); ++i) {
      acumulado += v.Baldes[i];
      const std::string le = i < kLimitesDuracao.size() ? Numero(kLimitesDuracao[i]) : "+Inf";
      s << "quorel_status_duracao_segundos_bucket{" << rotulos(k) << ",le=\"" << le << "\"} " << acumulado
        << "\n";
    }
    s << "quorel_status_duracao_segundos_sum{" << rotulos(k) << "} " << Numero(v.Soma) << "\n";
    s << "quorel_status_duracao_segundos_count{" << rotulos(k) << "} " << v.Contagem << "\n";
  }
  Cabecalho(s, "quorel_ultima_verificacao_timestamp_segundos", "gauge",
            "Momento da última verificação do serviço, segundos desde 1970 (UTC).");
  // Milliseconds become fractional seconds; for example, 1234 ms is written as "1.234".
  for (const auto& [k, v] : FServicos)
    s << "quorel_ultima_verificacao_timestamp_segundos{" << rotulos(k) << "} "
      << Numero(static_cast<double>(v.MomentoMs) / 1000.0) << "\n";
  Cabecalho(s, "quorel_servidor_verificado", "gauge",
            "1 quando a cadeia e o nome do servidor foram verificados, 0 quando não; ausente enquanto "
            "desconhecido.");
  // The sample is left out while the verification state is unknown.
  for (const auto& [k, v] : FServicos)
    if (v.ServidorVerificado)
      s << "quorel_servidor_verificado{" << rotulos(k) << "} " << (*v.ServidorVerificado ? 1 : 0) << "\n";
  Cabecalho(s, "quorel_certificado_validade_dias", "gauge",
            "Dias até o vencimento do certificado usado (negativo depois de vencido).");
  for (const auto& [serie, dias] : FCertificados)
    s << "quorel_certificado_validade_dias{serie=\"" << EscaparRotulo(serie) << "\"} " << dias << "\n";
  return s.str();
}

}  // namespace quorel::historico
