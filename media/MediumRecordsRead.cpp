#include "media/MediumRecordsRead.h"

namespace media {

// One instance for the process, built once on the first call.
MediumRecordsRead& RecordsRead() {
    static MediumRecordsRead records;
    return records;
}

} // namespace media
