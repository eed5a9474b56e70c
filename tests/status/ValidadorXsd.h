#pragma once
// Test-side XML schema validation with libxml2. The schema is loaded by path so its xs:include
// files resolve beside it; documents are parsed without network access or entity expansion.

#include <memory>
#include <string>
#include <string_view>

struct _xmlSchema;

namespace quorel::teste {

class TValidadorXsd {
 public:
  // Raises std::runtime_error with libxml2's messages when the schema does not load.
  explicit TValidadorXsd(const std::string& caminhoXsd);
  ~TValidadorXsd();
  TValidadorXsd(TValidadorXsd&&) noexcept;
  TValidadorXsd& operator=(TValidadorXsd&&) noexcept;

  // Empty when the document is well formed and valid; otherwise libxml2's messages, one per line.
  std::string Validar(std::string_view xml) const;

 private:
  struct Liberar {
    void operator()(_xmlSchema* s) const;
  };
  std::unique_ptr<_xmlSchema, Liberar> FSchema;
};

}  // namespace quorel::teste
