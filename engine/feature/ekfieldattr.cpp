#include "ekfieldattr.h"

namespace EKC {

EKFieldAttr::EKFieldAttr(const EKString& name, FieldType type, int width, int precision)
    : m_strName(name), m_strSecondName(name), m_nType(type), m_nWidth(width), m_nPrecision(precision)
{
}

bool EKFieldAttr::IsIntegerType(int type)
{
    return type == FT_BYTE || type == FT_UBYTE || type == FT_INT16 || type == FT_INT32 || type == FT_INT64;
}

bool EKFieldAttr::IsRealType(int type)
{
    return type == FT_FLOAT || type == FT_DOUBLE;
}

bool EKFieldAttr::IsTimeType(int type)
{
    return type == FT_DATE || type == FT_TIME || type == FT_TIMESTAMP;
}

bool EKFieldAttr::IsBinaryType(int type)
{
    return type == FT_BLOB || type == FT_BINARY;
}

} // namespace EKC
