// EKFeature: one feature of a layer or data set, with its geometry and attribute values.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "ekarray.h"
#include "ekfieldattr.h"
#include "ekstring.h"
#include "ektime.h"
#include "ekvariant.h"

namespace EKC {

class EKGeometry;
class EKLayer;
class EKDataset;
class EKRenderer;

// A named, identified, attributed geometry. Features are shared by reference count: a new one
// has count 1 and is floating (nobody stores it yet); the first container that stores it sinks
// it and so takes that reference, later containers add their own. The geometry has exactly one
// owner, the feature.
class EKFeature
{
public:
    enum FeatureType { TYPE_FEATURE = 0, TYPE_FOLDER = 1 };
    enum ModifyFlag { MODIFY_CHANGED = 2, MODIFY_DELETED = 8 };

    EKFeature();
    // A deep copy with the same ID; floating, count 1, no layer, data set or renderer.
    EKFeature(const EKFeature& other);
    // Deep copy of the content; the target keeps its reference count, layer, data set and
    // renderer, and is marked for a new renderer.
    EKFeature& operator=(const EKFeature& other);
    // Plain delete is only for floating features; stored ones go through DecRef.
    virtual ~EKFeature();

    // 0 feature, 1 folder.
    virtual int GetType() const { return TYPE_FEATURE; }
    // A deep copy of the same kind (folders with their children).
    virtual EKFeature* Clone() const;

    // Reference counting (thread-safe).
    void AddRef();
    // Drops one reference and deletes the feature at 0; answers the references left.
    int DecRef();
    int GetRefCount() const { return m_nRefCount.load(); }
    // Called by every container that stores the feature: takes over the floating reference,
    // or adds one when the feature is stored already.
    void Sink();
    bool IsFloating() const { return m_bFloating.load(); }
    // Called by a container that lets the feature go without releasing it: when it held the
    // only reference the feature floats again (true) and the caller owns it; otherwise the
    // container's reference is dropped (false).
    bool Detach();

    // Numbers the feature counter + 1 (folders then their descendants in document order); the
    // counter ends at the last ID given.
    virtual void GenID(int64_t& counter);
    int64_t GetID() const { return m_nID; }
    void SetID(int64_t id) { m_nID = id; }
    int64_t GetCustomID() const { return m_nCustomID; }
    void SetCustomID(int64_t id) { m_nCustomID = id; }

    const EKString& GetName() const { return m_pTexts ? m_pTexts->name : NoText(); }
    void SetName(const EKString& name);
    const EKString& GetDescription() const { return m_pTexts ? m_pTexts->description : NoText(); }
    void SetDescription(const EKString& description);

    bool IsVisible() const { return m_bVisible; }
    // Folders also set every descendant.
    virtual void SetVisible(bool visible) { m_bVisible = visible; }
    // This object's own flag only.
    void SetVisibleDirectly(bool visible) { m_bVisible = visible; }
    bool IsHighlight() const { return m_bHighlight; }
    void SetHighlight(bool highlight) { m_bHighlight = highlight; }
    // Pixel range of the level of detail in which the feature is drawn (max -1: no limit).
    void setVisibleRange(double minLodPixels, double maxLodPixels);
    void GetVisibleRange(double& minLodPixels, double& maxLodPixels) const;

    // Modify flags: 2 changed, 8 deleted.
    void InitModifyFlag() { m_nModifyFlag = 0; }
    virtual void MarkModifyFlag(int flag) { m_nModifyFlag |= flag; }
    void SetModifyFlag(int flag) { m_nModifyFlag = flag; }
    int GetModifyFlag() const { return m_nModifyFlag; }
    void CopyModifyFlag(const EKFeature* other);
    bool IsDeleted() const { return (m_nModifyFlag & MODIFY_DELETED) != 0; }

    // The signal the drawing side watches to build the feature's renderer again.
    void SetNeedRebuildRenderer(bool rebuild) { m_bNeedRebuildRenderer = rebuild; }
    bool IsNeedRebuildRenderer() const { return m_bNeedRebuildRenderer; }

    // The owned geometry, for reading and changing in place; null when none.
    EKGeometry* GetGeometry() const { return m_pGeometry.get(); }
    // Adopts geometry and deletes the previous one (null removes; the current one changes nothing).
    void SetGeometryDirectly(EKGeometry* geometry);
    // Stores a deep copy; the argument stays the caller's and may be the current geometry.
    void SetGeometryCopy(const EKGeometry* geometry);

    // The layer that stored the feature first and the data set it belongs to; set and cleared
    // by the libraries that own them.
    EKLayer* GetLayer() const { return m_pLayer; }
    void SetLayer(EKLayer* layer) { m_pLayer = layer; }
    EKDataset* GetDataset() const { return m_pDataset; }
    void SetDataset(EKDataset* dataset) { m_pDataset = dataset; }
    EKRenderer* GetRenderer() const { return m_pRenderer; }
    void SetRenderer(EKRenderer* renderer) { m_pRenderer = renderer; }

    // Field definitions. With resetValues every value takes its type's default; otherwise a
    // value whose field name (any case) is still defined is kept.
    void SetFieldAttrs(const EKFieldAttrs& attrs, bool resetValues = true);
    // Takes the shared list as its fields (no copy), every value its type's default.
    void SetSharedFieldDefs(const EKSharedFieldDefs& defs);
    // The same with the values already made, one per field and each of its field's type (what
    // the typed setters would store), so a reader filling many features converts nothing twice.
    // Values of another count are dropped for the defaults.
    void SetSharedFieldDefs(const EKSharedFieldDefs& defs, std::vector<EKVariant>&& values);
    // The list this feature shares with others, for handing to features made alike.
    const EKSharedFieldDefs& GetSharedFieldDefs() const { return m_pFieldDefs; }
    // Appends a field; its value is the type's default. Answers the new index.
    int AddFieldAttr(const EKFieldAttr& attr);
    // Removes a field and its value; an index out of range is ignored.
    void DelFieldAttr(int index);
    const EKArray<EKFieldAttr::EKFieldDef>& GetFieldDefines() const { return *m_pFieldDefs; }
    int GetFieldCount() const { return m_pFieldDefs->GetSize(); }
    // Index of the field, names compared without case; -1 when absent.
    int GetFieldIndex(const EKString& name) const;

    // Values, converted to and from the field's type. Getters of a missing field answer the
    // type's default; setters of a missing field answer false.
    EKVariant GetValue(int index) const;
    bool SetValue(int index, const EKVariant& value);

    unsigned char GetByte(int index) const { return (unsigned char)GetValue(index).ToInt64(); }
    int16_t GetINT16(int index) const { return (int16_t)GetValue(index).ToInt64(); }
    int32_t GetINT32(int index) const { return (int32_t)GetValue(index).ToInt64(); }
    int64_t GetINT64(int index) const { return GetValue(index).ToInt64(); }
    float GetFloat(int index) const { return (float)GetValue(index).ToDouble(); }
    double GetDouble(int index) const { return GetValue(index).ToDouble(); }
    EKString GetString(int index) const;
    std::vector<unsigned char> GetBinary(int index) const { return GetValue(index).ToBinary(); }
    // The stored date and time; 1970-01-01 when the field holds none.
    EKTime GetTime(int index) const;
    EKTime GetTimeStamp(int index) const { return GetTime(index); }
    // False (all parts 0) when the field holds no date.
    bool GetDate(int index, int& year, int& month, int& day, int& hour, int& minute, int& second) const;

    bool SetByte(int index, unsigned char value) { return SetValue(index, EKVariant((int)value)); }
    bool SetINT16(int index, int16_t value) { return SetValue(index, EKVariant((int)value)); }
    bool SetINT32(int index, int32_t value) { return SetValue(index, EKVariant((int)value)); }
    bool SetINT64(int index, int64_t value) { return SetValue(index, EKVariant(value)); }
    bool SetFloat(int index, float value) { return SetValue(index, EKVariant((double)value)); }
    bool SetDouble(int index, double value) { return SetValue(index, EKVariant(value)); }
    bool SetString(int index, const EKString& value) { return SetValue(index, EKVariant(value)); }
    bool SetBinary(int index, const void* data, int size) { return SetValue(index, EKVariant(data, size)); }
    bool SetTime(int index, const EKTime& value) { return SetValue(index, EKVariant(value)); }
    bool SetTimeStamp(int index, const EKTime& value) { return SetValue(index, EKVariant(value)); }
    bool SetDate(int index, const EKTime& value) { return SetValue(index, EKVariant(value)); }

    // The same by field name (any case).
    EKVariant GetValue(const EKString& name) const { return GetValue(GetFieldIndex(name)); }
    bool SetValue(const EKString& name, const EKVariant& value) { return SetValue(GetFieldIndex(name), value); }
    unsigned char GetByte(const EKString& name) const { return GetByte(GetFieldIndex(name)); }
    int16_t GetINT16(const EKString& name) const { return GetINT16(GetFieldIndex(name)); }
    int32_t GetINT32(const EKString& name) const { return GetINT32(GetFieldIndex(name)); }
    int64_t GetINT64(const EKString& name) const { return GetINT64(GetFieldIndex(name)); }
    float GetFloat(const EKString& name) const { return GetFloat(GetFieldIndex(name)); }
    double GetDouble(const EKString& name) const { return GetDouble(GetFieldIndex(name)); }
    EKString GetString(const EKString& name) const { return GetString(GetFieldIndex(name)); }
    std::vector<unsigned char> GetBinary(const EKString& name) const { return GetBinary(GetFieldIndex(name)); }
    EKTime GetTime(const EKString& name) const { return GetTime(GetFieldIndex(name)); }
    EKTime GetTimeStamp(const EKString& name) const { return GetTimeStamp(GetFieldIndex(name)); }
    bool GetDate(const EKString& name, int& year, int& month, int& day, int& hour, int& minute, int& second) const
    {
        return GetDate(GetFieldIndex(name), year, month, day, hour, minute, second);
    }

    bool SetByte(const EKString& name, unsigned char value) { return SetByte(GetFieldIndex(name), value); }
    bool SetINT16(const EKString& name, int16_t value) { return SetINT16(GetFieldIndex(name), value); }
    bool SetINT32(const EKString& name, int32_t value) { return SetINT32(GetFieldIndex(name), value); }
    bool SetINT64(const EKString& name, int64_t value) { return SetINT64(GetFieldIndex(name), value); }
    bool SetFloat(const EKString& name, float value) { return SetFloat(GetFieldIndex(name), value); }
    bool SetDouble(const EKString& name, double value) { return SetDouble(GetFieldIndex(name), value); }
    bool SetString(const EKString& name, const EKString& value) { return SetString(GetFieldIndex(name), value); }
    bool SetBinary(const EKString& name, const void* data, int size) { return SetBinary(GetFieldIndex(name), data, size); }
    bool SetTime(const EKString& name, const EKTime& value) { return SetTime(GetFieldIndex(name), value); }
    bool SetTimeStamp(const EKString& name, const EKTime& value) { return SetTimeStamp(GetFieldIndex(name), value); }
    bool SetDate(const EKString& name, const EKTime& value) { return SetDate(GetFieldIndex(name), value); }

protected:
    // Copies what a folder adds to a feature; called by operator= after the feature's own part.
    virtual void AssignChildren(const EKFeature& other);

private:
    // The value converted to what a field of the type stores.
    static EKVariant ToFieldValue(int type, const EKVariant& value);
    // The fields' list of this feature alone, for changing it.
    EKFieldDefs& OwnFieldDefs();

    std::atomic<int> m_nRefCount{1};
    std::atomic<bool> m_bFloating{true};

    int64_t m_nID = 0;
    int64_t m_nCustomID = 0;
    // Name and description, made when either is first set: most features read from files have
    // neither, and a feature is kept for every row of a layer.
    struct Texts
    {
        EKString name;
        EKString description;
    };
    static const EKString& NoText();
    std::unique_ptr<Texts> m_pTexts;
    bool m_bVisible = true;
    bool m_bHighlight = false;
    bool m_bNeedRebuildRenderer = false;
    int m_nModifyFlag = 0;
    double m_dMinLodPixels = 0.0;
    double m_dMaxLodPixels = -1.0;

    std::unique_ptr<EKGeometry> m_pGeometry;

    // Never null; shared with the features read alongside, copied before a change.
    EKSharedFieldDefs m_pFieldDefs;
    std::vector<EKVariant> m_aValues;

    EKLayer* m_pLayer = nullptr;
    EKDataset* m_pDataset = nullptr;
    EKRenderer* m_pRenderer = nullptr;
};

} // namespace EKC
