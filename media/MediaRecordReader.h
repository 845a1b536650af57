#pragma once
// Reading a medium's records into AppState: the firmware records (card version, firmware version,
// model and submodel codes) and the map version file. User-interface thread (screen ticks).
#include <string>
#include <string_view>

namespace media {

// Reads sdversion.info (optional) and swversion.info; true when swversion.info was read. Fills
// RecordsRead().sdVersion, firmwareRaw, firmwareVersion, modelCode and
// submodelCode (cut to their field widths), and asks the catalogue to select the vehicle the
// record names. *selectedFromMedium (optional) tells whether it did.
bool ReadFirmwareRecord(std::string_view swversionPath, std::string_view sdversionPath,
                        bool* selectedFromMedium = nullptr);

// Reads "map_data_version" of a map version file into RecordsRead().mapVersion (and the file's
// text into mapJson). A missing, unreadable or invalid file gives "알 수 없음." and false.
bool ReadMapVersionFile(std::string_view path);

// The six "."-separated fields of a firmware record after the model rule (JQNT with STD_H reads as
// JQ with STD_M). Missing fields are empty.
struct FirmwareFields {
    std::string modelCode;
    std::string submodelCode;
};
FirmwareFields SplitFirmwareRecord(std::string_view line);

// A medium's versions as its records say now, read from its root without touching AppState: the
// card version (sdversion.info), the firmware version (swversion.info) and the map version
// ("알 수 없음." when map_version.set is missing or unreadable). Empty texts for missing records.
struct MediumRecords {
    std::string sdVersion;
    std::string firmwareVersion;
    std::string mapVersion;
};
MediumRecords ReadMediumRecords(std::string_view root);

// The main screen's reading operation with its two already-read marks. Other screens use a
// throw-away reader.
class MediaRecordReader {
  public:
    // Reads what was not read yet from Drives().selectedDrive, when that drive is removable;
    // true when the firmware record was read (otherwise the previous result is returned).
    bool ReadMediaVersions();
    bool SelectedFromMedium() const { return m_selectedFromMedium; }

  private:
    bool m_firmwareRead = false;
    bool m_mapRead = false;
    bool m_selectedFromMedium = false;
};

} // namespace media
