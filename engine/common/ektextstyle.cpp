#include "ektextstyle.h"

namespace EKC {

double EKTextStyle::m_sKmlTextHeight = 20.0;

} // namespace EKC
