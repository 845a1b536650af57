/*
 * Holds the program's single UpdateFacts, created by the first call of Facts().
 */
#include "service/UpdateFacts.h"

namespace service {

UpdateFacts& Facts() {
    static UpdateFacts facts;
    return facts;
}

} // namespace service
