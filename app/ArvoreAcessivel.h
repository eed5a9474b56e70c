#pragma once
// The window as a screen reader sees it: Qt's accessibility interfaces walked from a widget down, one
// node per interface with its role, name and description. For the checks that every control and
// picture has a name and that descriptions are plain text, and for the screenshots' dump.

#include <QAccessible>
#include <QString>
#include <vector>

class QObject;

namespace quorel::app {

struct TNoAcessivel {
  int Profundidade = 0;
  QAccessible::Role Papel = QAccessible::NoRole;
  QString Nome;
  QString Descricao;
  bool Visivel = true;
  QString Objeto;  // the object's name, when it has one (cells have none)
};

// Every node under Raiz (Raiz included), depth first, in the children's order. Never raises.
std::vector<TNoAcessivel> ArvoreAcessivel(QObject* Raiz);
// The role's name in English, as Qt's enum names it ("PushButton").
QString NomeDoPapel(QAccessible::Role Papel);
// One node a line, indented by depth: role, "name", [description] and (objectName).
QString TextoDaArvore(const std::vector<TNoAcessivel>& Nos);

}  // namespace quorel::app
