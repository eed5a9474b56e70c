// Replays files through a fuzz target's entry point without libFuzzer, so the seed corpus and every
// input that once crashed run in the normal test suite (and under its sanitizers). Arguments are
// files or folders (every regular file inside, sorted); a folder that does not exist holds nothing.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho);

int main(int argc, char** argv) {
  std::vector<std::filesystem::path> arquivos;
  for (int i = 1; i < argc; ++i) {
    const std::filesystem::path p(argv[i]);
    if (std::filesystem::is_directory(p)) {
      for (const auto& e : std::filesystem::directory_iterator(p))
        if (e.is_regular_file()) arquivos.push_back(e.path());
    } else if (std::filesystem::exists(p)) {
      arquivos.push_back(p);
    }
  }
  std::sort(arquivos.begin(), arquivos.end());
  if (arquivos.empty()) {
    std::cerr << "nenhuma entrada para repetir\n";
    return 1;
  }
  for (const auto& a : arquivos) {
    std::ifstream f(a, std::ios::binary);
    if (!f) {
      std::cerr << "não foi possível ler " << a << "\n";
      return 1;
    }
    const std::string bytes{std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
    std::cout << a.filename().string() << "\n";
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  }
  std::cout << arquivos.size() << " entradas repetidas\n";
  return 0;
}
