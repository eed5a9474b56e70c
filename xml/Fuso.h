#pragma once
// Date formatting and UTC offsets by UF.

#include <string>
#include <string_view>

#include "xml/DataHora.h"

namespace quorel {

std::string DataHoraBR(TDataHora t, std::string_view mascara = "DD/MM/YYYY hh:nn:ss");
std::string DataBR(TDataHora t, std::string_view mascara = "DD/MM/YYYY");
std::string FusoDoSistema();
bool HorarioDeVeraoUF(std::string_view uf, TDataHora t);
std::string FusoDaUF(std::string_view uf, TDataHora t);

}  // namespace quorel
