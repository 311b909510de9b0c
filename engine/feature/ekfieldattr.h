// EKFieldAttr: the definition of one attribute field of features.
#pragma once

#include <memory>

#include "ekarray.h"
#include "ekstring.h"

namespace EKC {

// Name, second name, type code, width and precision of an attribute field.
class EKFieldAttr
{
public:
    // Type codes of the fields; 8, 22 and 23 hold a date and time.
    enum FieldType {
        FT_BYTE = 1,
        FT_UBYTE = 2,
        FT_INT16 = 3,
        FT_INT32 = 4,
        FT_FLOAT = 6,
        FT_DOUBLE = 7,
        FT_DATE = 8,
        FT_BLOB = 9,
        FT_STRING = 10,
        FT_BINARY = 11,
        FT_INT64 = 16,
        FT_VARCHAR = 18,
        FT_TIME = 22,
        FT_TIMESTAMP = 23,
        FT_TEXT = 127
    };

    // What a feature keeps of a field: its name and type code.
    struct EKFieldDef
    {
        EKString m_strName;
        int m_nType = FT_STRING;

        EKFieldDef() = default;
        EKFieldDef(const EKString& name, int type) : m_strName(name), m_nType(type) {}
    };

    // A text field without name, width or precision.
    EKFieldAttr() = default;
    // Both names are the given name.
    EKFieldAttr(const EKString& name, FieldType type, int width = 0, int precision = 0);

    const EKString& GetName() const { return m_strName; }
    void SetName(const EKString& name) { m_strName = name; }
    const EKString& GetSecondName() const { return m_strSecondName; }
    void SetSecondName(const EKString& name) { m_strSecondName = name; }
    int GetType() const { return m_nType; }
    void SetType(int type) { m_nType = type; }
    int GetWidth() const { return m_nWidth; }
    void SetWidth(int width) { m_nWidth = width; }
    int GetPrecision() const { return m_nPrecision; }
    void SetPrecision(int precision) { m_nPrecision = precision; }

    EKFieldDef GetFieldDef() const { return EKFieldDef(m_strName, m_nType); }

private:
    EKString m_strName;
    EKString m_strSecondName;
    int m_nType = FT_STRING;
    int m_nWidth = 0;
    int m_nPrecision = 0;
};

// The field definitions of a data set or a feature.
typedef EKArray<EKFieldAttr> EKFieldAttrs;

// What features keep of their fields. The features of one layer share one immutable list; a
// feature whose fields change gets a list of its own.
typedef EKArray<EKFieldAttr::EKFieldDef> EKFieldDefs;
typedef std::shared_ptr<const EKFieldDefs> EKSharedFieldDefs;

// The shared list of the fields' names and types.
EKSharedFieldDefs MakeSharedFieldDefs(const EKFieldAttrs& attrs);

} // namespace EKC
