#pragma once
// Field types shared by the XML writer and reader, and the writer's output formats.

namespace quorel {

enum class TdoxTipoCampo {
  tcStr,
  tcInt,
  tcDat,
  tcDatHor,
  tcEsp,
  tcDe2,
  tcDe3,
  tcDe4,
  tcDe10,
  tcHor,
  tcDe6,
  tcDatCFe,
  tcHorCFe,
  tcDatVcto,
  tcDatHorCFe
};

enum class TdoxFormatoGravacao { fgXML, fgTXT };

}  // namespace quorel
