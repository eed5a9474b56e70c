#pragma once
// Time-zone settings: one per web-service configuration, plus the process-wide instance that
// document writers read.

#include <memory>
#include <string>

namespace quorel {

enum class TTimeZoneModoDeteccao { tzSistema, tzDOX, tzManual };

class TTimeZoneConf {
 public:
  TTimeZoneModoDeteccao ModoDeteccao() const;
  void SetModoDeteccao(TTimeZoneModoDeteccao v);
  std::string TimeZoneStr() const;
  // Raises std::runtime_error with the validation messages in tzManual mode.
  void SetTimeZoneStr(const std::string& v);
  void Assign(const TTimeZoneConf& origem);

 private:
  TTimeZoneModoDeteccao FModoDeteccao = TTimeZoneModoDeteccao::tzSistema;
  std::string FTimeZoneStr;
};

// The process-wide instance (created on first use); copies in and out are thread-safe.
TTimeZoneConf TimeZoneConfGlobal();
void DefinirTimeZoneConfGlobal(const TTimeZoneConf& conf);

}  // namespace quorel
