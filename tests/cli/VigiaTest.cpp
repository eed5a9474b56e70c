// A watch's pace and its eye on the PFX: the next round starts --intervalo after the last one began, and
// never while the rate rules still hold back what the last round asked; a replaced file is noticed once.
#include "cli/Vigia.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "tests/support/PastaTemporaria.h"
#include "verificacao/TLimiteChamadas.h"

namespace quorel::cli {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

TEST(Vigia, TheNextRoundStartsAfterTheIntervalAndNeverFindsTheEndpointsStillWaiting) {
  struct TCaso {
    const char* nome;
    std::chrono::seconds intervalo, duracao;  // of the last round
    bool chamou;
    std::chrono::seconds esperado;  // from the last round's start
  };
  const TCaso casos[] = {
      {"mínimo, rodada de 3 s", 180s, 3s, true, 183s},
      {"mínimo, rodada de 40 s (tempos limite)", 180s, 40s, true, 220s},
      {"cinco minutos, rodada de 3 s", 300s, 3s, true, 300s},
      {"cinco minutos, rodada de 150 s", 300s, 150s, true, 330s},
      {"nada chamado (offline)", 180s, 3s, false, 180s},
  };
  const TRelogioVigia::time_point inicio{1000h};
  for (const TCaso& c : casos) {
    SCOPED_TRACE(c.nome);
    const auto fim = inicio + c.duracao;
    const auto proxima = ProximaRodada(inicio, fim, c.intervalo, c.chamou);
    EXPECT_EQ(proxima - inicio, c.esperado);
    if (!c.chamou) continue;
    // The rate rules as the panorama keeps them: the call registered at the round's end.
    TLimiteChamadas limite;
    limite.Registrar("https://sefaz/ws", "cert", fim, 107);
    EXPECT_EQ(limite.Consultar("https://sefaz/ws", "cert", proxima).Motivo,
              TLimiteChamadas::TMotivo::mcNenhum);
  }
}

TEST(Vigia, AReplacedFileIsNoticedOnceWhateverChanged) {
  teste::TPastaTemporaria pasta;
  const fs::path pfx = pasta.Caminho() / "empresa.pfx";
  const auto escrever = [](const fs::path& p, const std::string& dados) { std::ofstream(p) << dados; };
  escrever(pfx, "certificado-1");
  TArquivoVigiado vigiado(pfx.string());
  EXPECT_FALSE(vigiado.Mudou());

  // Another size.
  escrever(pfx, "certificado-dois");
  EXPECT_TRUE(vigiado.Mudou());
  EXPECT_FALSE(vigiado.Mudou()) << "said twice";

  // Same size, another time.
  const auto antes = fs::last_write_time(pfx);
  escrever(pfx, "certificado-tres");
  fs::last_write_time(pfx, antes + 1s);
  EXPECT_TRUE(vigiado.Mudou());

  // Same size and time, another file renamed over it.
  const fs::path novo = pasta.Caminho() / "novo.pfx";
  escrever(novo, "certificado-quat");
  fs::last_write_time(novo, fs::last_write_time(pfx));
  fs::rename(novo, pfx);
  EXPECT_TRUE(vigiado.Mudou());

  // Gone, and back.
  fs::remove(pfx);
  EXPECT_TRUE(vigiado.Mudou());
  escrever(pfx, "certificado-5");
  EXPECT_TRUE(vigiado.Mudou());

  TArquivoVigiado nenhum("");
  EXPECT_FALSE(nenhum.Mudou());
}

}  // namespace
}  // namespace quorel::cli
