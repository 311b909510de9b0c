#include "eknoisecolorset.h"

#include <charconv>
#include <vector>

#include "ekmarkup.h"
#include "eknoisedatareader.h"

namespace EKC {

namespace {

const EKColor3 kWhite(1.0f, 1.0f, 1.0f, 1.0f);

// A colour component: the leading integer of the text after blanks, 0 when there is none.
int Component(const EKString& text)
{
    const std::string& s = text.Str();
    size_t i = s.find_first_not_of(" \t\r\n");
    if (i == std::string::npos)
        return 0;
    if (s[i] == '+')
        ++i;
    int value = 0;
    std::from_chars(s.data() + i, s.data() + s.size(), value);
    return value;
}

// The child's text when the current element has a child of that name.
bool ChildText(EKMarkup& xml, const char* name, EKString& text)
{
    xml.ResetChildPos();
    if (!xml.FindChildElem(name))
        return false;
    text = xml.GetChildData();
    return true;
}

} // namespace

bool LoadNoiseColorset(const EKString& path, EKArray<EKSNoiseColorItem>& table)
{
    EKMarkup xml;
    if (!xml.Load(path) || !xml.FindElem("Colorset"))
        return false;
    std::vector<EKSNoiseColorItem> sorted;
    EKSNoiseColorItem previous;
    previous.color = kWhite;
    while (xml.FindChildElem("Item")) {
        xml.IntoElem();
        EKSNoiseColorItem item = previous;
        EKString text;
        if (ChildText(xml, "Value", text))
            item.value = EKNoiseDataReader::ParseNumber(text.Cstr(), size_t(text.GetLength()));
        if (ChildText(xml, "Color", text)) {
            const EKStrings parts = text.Split(",");
            if (parts.GetSize() >= 4)
                item.color.SetValue4i(Component(parts[0]), Component(parts[1]), Component(parts[2]),
                                      Component(parts[3]));
        }
        xml.OutOfElem();
        previous = item;
        // After the last entry not above it, so equal values keep their file order.
        size_t at = sorted.size();
        while (at > 0 && sorted[at - 1].value > item.value)
            --at;
        sorted.insert(sorted.begin() + long(at), item);
    }
    if (sorted.empty())
        return false;
    table.RemoveAll();
    for (const EKSNoiseColorItem& item : sorted)
        table.Add(item);
    return true;
}

EKColor3 NoiseColorOf(const EKArray<EKSNoiseColorItem>& table, double value)
{
    if (table.GetSize() == 0)
        return kWhite;
    for (EKint i = 0; i < table.GetSize(); ++i)
        if (table[i].value >= value)
            return table[i].color;
    return table[table.GetSize() - 1].color;
}

} // namespace EKC
