/*
 * Holds a feature's identity, texts, geometry and attribute values, and manages its life by
 * reference count. Field definitions are shared between features and copied by OwnFieldDefs only
 * when one feature changes them. The values run parallel to the definitions, one per field at the
 * same index, so the two must change together; ToFieldValue brings single values into the field's
 * type. Texts are allocated only once a name or description needs them.
 */
#include "ekfeature.h"

#include <cstdio>

#include "ekgeometry.h"

namespace EKC {

namespace {

const EKSharedFieldDefs& NoFieldDefs()
{
    // One empty set serves the features without fields, so m_pFieldDefs can be dereferenced
    // without a null check.
    static const EKSharedFieldDefs s_none = std::make_shared<EKFieldDefs>();
    return s_none;
}

} // namespace

EKFeature::EKFeature() : m_pFieldDefs(NoFieldDefs())
{
}

const EKString& EKFeature::NoText()
{
    static const EKString empty;
    return empty;
}

void EKFeature::SetName(const EKString& name)
{
    // An empty name on a feature without texts needs no allocation; once the texts exist, an empty
    // name is stored and clears the old one.
    if (!m_pTexts && name.IsEmpty())
        return;
    if (!m_pTexts)
        m_pTexts = std::make_unique<Texts>();
    m_pTexts->name = name;
}

void EKFeature::SetDescription(const EKString& description)
{
    if (!m_pTexts && description.IsEmpty())
        return;
    if (!m_pTexts)
        m_pTexts = std::make_unique<Texts>();
    m_pTexts->description = description;
}

// The geometry is cloned but the field definitions stay shared. The reference count and the
// floating flag are not taken over: references to the other feature say nothing about this one.
EKFeature::EKFeature(const EKFeature& other)
    : m_nID(other.m_nID),
      m_nCustomID(other.m_nCustomID),
      m_pTexts(other.m_pTexts ? std::make_unique<Texts>(*other.m_pTexts) : nullptr),
      m_bVisible(other.m_bVisible),
      m_bHighlight(other.m_bHighlight),
      m_nModifyFlag(other.m_nModifyFlag),
      m_dMinLodPixels(other.m_dMinLodPixels),
      m_dMaxLodPixels(other.m_dMaxLodPixels),
      m_pGeometry(other.m_pGeometry ? other.m_pGeometry->Clone() : nullptr),
      m_pFieldDefs(other.m_pFieldDefs),
      m_aValues(other.m_aValues)
{
}

EKFeature& EKFeature::operator=(const EKFeature& other)
{
    if (this == &other)
        return *this;
    m_nID = other.m_nID;
    m_nCustomID = other.m_nCustomID;
    m_pTexts = other.m_pTexts ? std::make_unique<Texts>(*other.m_pTexts) : nullptr;
    m_bVisible = other.m_bVisible;
    m_bHighlight = other.m_bHighlight;
    m_nModifyFlag = other.m_nModifyFlag;
    m_dMinLodPixels = other.m_dMinLodPixels;
    m_dMaxLodPixels = other.m_dMaxLodPixels;
    SetGeometryCopy(other.m_pGeometry.get());
    m_pFieldDefs = other.m_pFieldDefs;
    m_aValues = other.m_aValues;
    AssignChildren(other);
    // The renderer may still point at the geometry just replaced.
    m_bNeedRebuildRenderer = true;
    return *this;
}

EKFeature::~EKFeature() = default;

EKFeature* EKFeature::Clone() const
{
    return new EKFeature(*this);
}

// Does nothing here, so assignment leaves children out at this level.
void EKFeature::AssignChildren(const EKFeature&)
{
}

void EKFeature::AddRef()
{
    // Relaxed order is enough, since the caller already holds a reference that keeps the feature
    // alive.
    m_nRefCount.fetch_add(1, std::memory_order_relaxed);
}

int EKFeature::DecRef()
{
    // fetch_sub returns the count before the subtraction, hence the extra - 1. The acquire-release
    // order makes other threads' earlier writes visible before the delete. Afterwards only the
    // local may be read, as the object may be gone.
    const int left = m_nRefCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0)
        delete this;
    return left;
}

// The first taker of a floating feature clears the flag and takes over the existing reference;
// later takers add their own. Starting floating at count 1, two calls leave the count at 1 and
// then 2.
void EKFeature::Sink()
{
    bool floating = true;
    if (!m_bFloating.compare_exchange_strong(floating, false))
        AddRef();
}

// Gives up a reference without ever deleting. At count 3 it drops to 2 and returns false; at count
// 1 the count stays, the feature floats again and true tells the caller that it now holds the
// feature.
bool EKFeature::Detach()
{
    int count = m_nRefCount.load();
    for (;;)
    {
        if (count <= 1)
        {
            m_bFloating.store(true);
            return true;
        }
        // On failure count is reloaded with the current value, so the next round tests again
        // whether this is the last reference.
        if (m_nRefCount.compare_exchange_weak(count, count - 1))
            return false;
    }
}

void EKFeature::GenID(int64_t& counter)
{
    // Increments first: a counter at 7 gives ID 8 and stays at 8.
    m_nID = ++counter;
}

void EKFeature::setVisibleRange(double minLodPixels, double maxLodPixels)
{
    m_dMinLodPixels = minLodPixels;
    m_dMaxLodPixels = maxLodPixels;
}

void EKFeature::GetVisibleRange(double& minLodPixels, double& maxLodPixels) const
{
    minLodPixels = m_dMinLodPixels;
    maxLodPixels = m_dMaxLodPixels;
}

void EKFeature::CopyModifyFlag(const EKFeature* other)
{
    if (other)
        m_nModifyFlag = other->m_nModifyFlag;
}

void EKFeature::SetGeometryDirectly(EKGeometry* geometry)
{
    // Handing back the current geometry must not delete it.
    if (geometry != m_pGeometry.get())
        m_pGeometry.reset(geometry);
}

void EKFeature::SetGeometryCopy(const EKGeometry* geometry)
{
    // The copy is made before the current geometry (perhaps the argument) goes.
    std::unique_ptr<EKGeometry> copy(geometry ? geometry->Clone() : nullptr);
    m_pGeometry = std::move(copy);
}

// Converts a value to the kind its field stores. Integers are cut to the field's width, not
// clamped: 300 in a byte field becomes 44, and -1 becomes 255 because both byte types go through
// unsigned char. A value that can't be read as a time becomes an empty variant.
EKVariant EKFeature::ToFieldValue(int type, const EKVariant& value)
{
    switch (type)
    {
    case EKFieldAttr::FT_BYTE:
    case EKFieldAttr::FT_UBYTE:
        return EKVariant((int)(unsigned char)value.ToInt64());
    case EKFieldAttr::FT_INT16:
        return EKVariant((int)(int16_t)value.ToInt64());
    case EKFieldAttr::FT_INT32:
        return EKVariant((int)(int32_t)value.ToInt64());
    case EKFieldAttr::FT_INT64:
        return EKVariant(value.ToInt64());
    case EKFieldAttr::FT_FLOAT:
        // The detour through float drops the digits that the field can't hold, so the stored value
        // matches its type.
        return EKVariant((double)(float)value.ToDouble());
    case EKFieldAttr::FT_DOUBLE:
        return EKVariant(value.ToDouble());
    case EKFieldAttr::FT_DATE:
    case EKFieldAttr::FT_TIME:
    case EKFieldAttr::FT_TIMESTAMP:
    {
        EKTime time;
        return value.ToTime(time) ? EKVariant(time) : EKVariant();
    }
    case EKFieldAttr::FT_BLOB:
    case EKFieldAttr::FT_BINARY:
    {
        const std::vector<unsigned char> bytes = value.ToBinary();
        return EKVariant(bytes.data(), (int)bytes.size());
    }
    default:
        return value.GetKind() == EKVariant::KIND_STRING ? value : EKVariant(value.ToString());
    }
}

void EKFeature::SetFieldAttrs(const EKFieldAttrs& attrs, bool resetValues)
{
    std::vector<EKVariant> values;
    values.reserve(size_t(attrs.GetSize()));
    for (EKint i = 0; i < attrs.GetSize(); ++i)
    {
        const EKFieldAttr& attr = attrs[i];
        // Old values are found by name, so reordered fields keep theirs. This needs the old
        // definitions, which is why they are replaced only after the loop.
        const int old = resetValues ? -1 : GetFieldIndex(attr.GetName());
        values.push_back(ToFieldValue(attr.GetType(), old >= 0 ? m_aValues[(size_t)old] : EKVariant()));
    }
    m_pFieldDefs = MakeSharedFieldDefs(attrs);
    m_aValues = std::move(values);
}

void EKFeature::SetSharedFieldDefs(const EKSharedFieldDefs& defs)
{
    m_pFieldDefs = defs ? defs : NoFieldDefs();
    m_aValues.clear();
    m_aValues.reserve(size_t(m_pFieldDefs->GetSize()));
    for (EKint i = 0; i < m_pFieldDefs->GetSize(); ++i)
        m_aValues.push_back(ToFieldValue((*m_pFieldDefs)[i].m_nType, EKVariant()));
}

void EKFeature::SetSharedFieldDefs(const EKSharedFieldDefs& defs, std::vector<EKVariant>&& values)
{
    // Values that don't match the field count are dropped and defaults used instead. A matching
    // set is moved in without conversion, so the caller must supply each value in its field's
    // type.
    if (!defs || values.size() != size_t(defs->GetSize()))
    {
        SetSharedFieldDefs(defs);
        return;
    }
    m_pFieldDefs = defs;
    m_aValues = std::move(values);
}

EKFieldDefs& EKFeature::OwnFieldDefs()
{
    // Anyone else holding these definitions would see the change, so they are copied first. The
    // shared empty set is never edited.
    if (m_pFieldDefs.use_count() != 1 || m_pFieldDefs == NoFieldDefs())
        m_pFieldDefs = std::make_shared<EKFieldDefs>(*m_pFieldDefs);
    return const_cast<EKFieldDefs&>(*m_pFieldDefs);
}

int EKFeature::AddFieldAttr(const EKFieldAttr& attr)
{
    m_aValues.push_back(ToFieldValue(attr.GetType(), EKVariant()));
    return OwnFieldDefs().Add(attr.GetFieldDef());
}

void EKFeature::DelFieldAttr(int index)
{
    if (index < 0 || index >= GetFieldCount())
        return;
    // Definition and value go together, or every later field would read its neighbour's value.
    OwnFieldDefs().RemoveAt(index, 1);
    m_aValues.erase(m_aValues.begin() + index);
}

int EKFeature::GetFieldIndex(const EKString& name) const
{
    // Ignores case, and the first match wins when names repeat.
    for (EKint i = 0; i < GetFieldCount(); ++i)
        if ((*m_pFieldDefs)[i].m_strName.CompareNoCase(name.Cstr()) == 0)
            return i;
    return -1;
}

EKVariant EKFeature::GetValue(int index) const
{
    if (index < 0 || index >= GetFieldCount())
        return EKVariant();
    return m_aValues[(size_t)index];
}

bool EKFeature::SetValue(int index, const EKVariant& value)
{
    if (index < 0 || index >= GetFieldCount())
        return false;
    m_aValues[(size_t)index] = ToFieldValue((*m_pFieldDefs)[index].m_nType, value);
    return true;
}

EKString EKFeature::GetString(int index) const
{
    // Checks the range itself because it reads m_aValues directly; a bad index falls through to
    // GetValue, which answers with an empty variant.
    if (index >= 0 && index < GetFieldCount() && (*m_pFieldDefs)[index].m_nType == EKFieldAttr::FT_FLOAT)
    {
        // A float holds about seven digits; more would show the binary rounding.
        char buf[32];
        // A float 0.1 is held as 0.100000001490116 in double and prints as 0.1 with seven digits.
        std::snprintf(buf, sizeof(buf), "%.7g", m_aValues[(size_t)index].ToDouble());
        return EKString(buf);
    }
    return GetValue(index).ToString();
}

EKTime EKFeature::GetTime(int index) const
{
    EKTime time;
    // A failed conversion is not reported here; GetDate tells the caller.
    GetValue(index).ToTime(time);
    return time;
}

bool EKFeature::GetDate(int index, int& year, int& month, int& day, int& hour, int& minute, int& second) const
{
    // Cleared first, so that a failure leaves all six at 0.
    year = month = day = hour = minute = second = 0;
    EKTime time;
    if (!GetValue(index).ToTime(time))
        return false;
    year = time.GetYear();
    month = time.GetMonth();
    day = time.GetDay();
    hour = time.GetHour();
    minute = time.GetMinute();
    second = time.GetSecond();
    return true;
}

} // namespace EKC
