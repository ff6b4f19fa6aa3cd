#include "image/image_database.h"

namespace image {

// Placeholder while the picture pipeline lands: builds nothing.
void BuildImageDatabase(const job::ConversionSettings&, job::Host&, int, int) {}

}  // namespace image
