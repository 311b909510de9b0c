// Fuzzes XML document loading from a file, in every declared encoding (GB18030 among them); a
// document it accepts must be walkable, print and parse back to the same text, and save.
#include <cstdlib>

#include "ekmarkup.h"
#include "fuzztempfile.h"

using namespace EKC;

namespace {

// Visits every element below the current level: names, data and attributes.
void Walk(EKMarkup& doc)
{
    while (doc.FindElem())
    {
        doc.GetTagName();
        doc.GetData();
        for (int i = 0; !doc.GetAttribName(i).IsEmpty(); ++i)
            doc.GetAttrib(doc.GetAttribName(i));
        if (!doc.IntoElem())
            std::abort();
        Walk(doc);
        if (!doc.OutOfElem())
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const FuzzTempFile input("markup.xml");
    static const FuzzTempFile output("markup-saved.xml");
    EKMarkup doc;
    if (!input.Write(data, size) || !doc.Load(EKString(input.Path().c_str())))
        return 0;
    Walk(doc);

    const EKString text = doc.GetDoc();
    EKMarkup again;
    if (!again.SetDoc(text) || again.GetDoc() != text)
        std::abort();

    // Saving encodes in the declared encoding again.
    EKMarkup reloaded;
    if (doc.Save(EKString(output.Path().c_str())))
        reloaded.Load(EKString(output.Path().c_str()));
    return 0;
}
