#include "settings/settings_file.h"

#include <cstring>

// Placeholder bodies; the full implementation replaces them.
namespace tagmend {
IniRec ZeroSettings() {
  IniRec record;
  std::memset(&record, 0, sizeof record);
  return record;
}
void SetDefaults(IniRec& record) {
  record.Version.Set("@1.0");
  record.Action = 0;
  record.OutputOption = 1;
  record.SourceFile.Set("Trial.txt");
  record.DestinationFile.Set("Trialout.txt");
  record.ChangeTableFile.Set("SiteTab.txt");
  record.SetSpare(432);
}
void NormalizeSettings(IniRec&) {}
bool LoadSettings(Console&, std::string_view, IniRec&) {
  return false;
}
void SaveSettings(Console&, std::string_view, const IniRec&) {}
std::optional<std::string> EncodeSettings(const IniRec&) {
  return std::nullopt;
}
bool DecodeSettings(std::string_view, IniRec&) {
  return false;
}
}  // namespace tagmend
