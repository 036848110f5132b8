#include "core/Abort.h"

namespace core {

void abort()
{
    throw Abort();
}

} // namespace core
