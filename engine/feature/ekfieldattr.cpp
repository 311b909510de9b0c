/*
 * Builds field definitions and reduces a field array to the name-and-type list features share;
 * entry i of that list comes from attribute i.
 */
#include "ekfieldattr.h"

namespace EKC {

EKFieldAttr::EKFieldAttr(const EKString& name, FieldType type, int width, int precision)
    : m_strName(name), m_strSecondName(name), m_nType(type), m_nWidth(width), m_nPrecision(precision)
{
}

EKSharedFieldDefs MakeSharedFieldDefs(const EKFieldAttrs& attrs)
{
    auto defs = std::make_shared<EKFieldDefs>();
    defs->SetSize(attrs.GetSize());
    for (EKint i = 0; i < attrs.GetSize(); ++i)
        (*defs)[i] = attrs[i].GetFieldDef();
    return defs;
}

} // namespace EKC
