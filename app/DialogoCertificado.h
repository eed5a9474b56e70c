#pragma once
// The certificate picker: the personal store's certificates (holder, CNPJ, issuer, expiry, A1/A3;
// expired ones marked), a button that imports a .pfx/.p12 file into the store (file, then its
// password), and one selection. Cancel returns nothing and changes nothing.

#include <QDialog>
#include <string>
#include <vector>

#include "security/TArmazemCertificados.h"

class QTreeWidget;
class QPushButton;

namespace quorel::app {

class TApresentador;

class TDialogoCertificado : public QDialog {
  Q_OBJECT
 public:
  static constexpr const char* kTitulo = "Certificado(s) Digital(is) disponível(is)";
  static constexpr const char* kInstrucao = "Selecione o Certificado Digital para uso no aplicativo";

  TDialogoCertificado(TArmazemCertificados& Armazem, TApresentador& Apresentador, QWidget* Pai = nullptr);

  // The serial number of the selected certificate once accepted; empty otherwise.
  const std::string& NumeroSerieEscolhido() const { return FEscolhido; }
  // The list as shown (for tests and the import's selection).
  QTreeWidget* Lista() const { return FLista; }
  QPushButton* BotaoImportar() const { return FImportar; }
  QPushButton* BotaoOk() const { return FOk; }
  // Imports a file with the given password, refreshes and selects it; false (and an error box) when
  // the store refuses it.
  bool Importar(const QString& Arquivo, std::string_view Senha);

  void accept() override;

 private:
  void Recarregar(const std::string& Selecionar = {});
  void AoImportar();
  void AtualizarOk();

  TArmazemCertificados& FArmazem;
  TApresentador& FApresentador;
  std::vector<TItemArmazem> FItens;
  QTreeWidget* FLista = nullptr;
  QPushButton* FImportar = nullptr;
  QPushButton* FOk = nullptr;
  std::string FEscolhido;
};

}  // namespace quorel::app
