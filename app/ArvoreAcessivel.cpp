/*
 * Flattens Qt's accessibility tree into a list and prints it. Percorrer walks the interfaces depth
 * first, each parent before its children, and records each node's depth and texts. ArvoreAcessivel
 * starts the walk at the root's interface with depth 0. TextoDaArvore turns the list into one
 * indented line per node, using NomeDoPapel for the role.
 */
#include "app/ArvoreAcessivel.h"

#include <QMetaEnum>
#include <QStringList>

namespace quorel::app {

namespace {

void Percorrer(QAccessibleInterface* no, int profundidade, std::vector<TNoAcessivel>& nos) {
  // A null or invalid interface ends that branch and adds nothing, so a root without an interface
  // gives an empty list.
  if (!no || !no->isValid()) return;
  TNoAcessivel n;
  n.Profundidade = profundidade;
  n.Papel = no->role();
  n.Nome = no->text(QAccessible::Name);
  n.Descricao = no->text(QAccessible::Description);
  n.Visivel = !no->state().invisible;
  if (QObject* o = no->object()) n.Objeto = o->objectName();
  nos.push_back(n);
  // A table's cells are its children: a long grid is walked whole.
  for (int i = 0; i < no->childCount(); ++i) Percorrer(no->child(i), profundidade + 1, nos);
}

}  // namespace

std::vector<TNoAcessivel> ArvoreAcessivel(QObject* Raiz) {
  std::vector<TNoAcessivel> nos;
  Percorrer(QAccessible::queryAccessibleInterface(Raiz), 0, nos);
  return nos;
}

QString NomeDoPapel(QAccessible::Role Papel) {
  const QMetaEnum e = QMetaEnum::fromType<QAccessible::Role>();
  // valueToKey gives null for a role that has no enum name, and the number is printed instead.
  const char* nome = e.valueToKey(Papel);
  return nome ? QString::fromLatin1(nome) : QString::number(Papel);
}

QString TextoDaArvore(const std::vector<TNoAcessivel>& Nos) {
  QStringList linhas;
  for (const TNoAcessivel& n : Nos) {
    // Two spaces per level of depth: a node at depth 3 starts with six spaces.
    QString l = QString(n.Profundidade * 2, QLatin1Char(' ')) + NomeDoPapel(n.Papel) + QStringLiteral(" \"") +
                n.Nome + QLatin1Char('"');
    if (!n.Descricao.isEmpty())
      l += QStringLiteral(" [") + QString(n.Descricao).replace(QLatin1Char('\n'), QStringLiteral(" / ")) +
           QLatin1Char(']');
    if (!n.Objeto.isEmpty()) l += QStringLiteral(" (") + n.Objeto + QLatin1Char(')');
    if (!n.Visivel) l += QStringLiteral(" {oculto}");
    linhas << l;
  }
  return linhas.join(QLatin1Char('\n'));
}

}  // namespace quorel::app
