// EKMarkup: an XML document walked and edited through a current element and child position.
#pragma once

#include <memory>

#include "ekstring.h"

namespace EKC {

// An XML element tree with a main position (an element among its siblings) and a child
// position (a child of the main element). Text in memory is UTF-8; files are read and written
// in the encoding named by the document's XML declaration (UTF-8 when there is none).
class EKMarkup
{
public:
    // Flags of x_AddElem.
    enum
    {
        MNF_INSERT = 0x1000, // with no current element, add at the start instead of the end
        MNF_CHILD = 0x4000   // add below the main element, at the child position
    };

    EKMarkup();
    explicit EKMarkup(const EKString& doc);
    ~EKMarkup();

    EKMarkup(const EKMarkup&) = delete;
    EKMarkup& operator=(const EKMarkup&) = delete;

    // Reads and parses a file; false (and an empty document) when it cannot be read or parsed.
    bool Load(const EKString& path);
    // Writes the document through a temporary file and a rename; false leaves the file as it was.
    bool Save(const EKString& path) const;
    // The same without syncing, for disposable cache entries (see EKFile::WriteDisposable).
    bool SaveDisposable(const EKString& path) const;

    // Replaces the document with the parsed text; false (and an empty document) when malformed.
    bool SetDoc(const EKString& doc);
    // The document as text: its declaration, then every element followed by a line feed.
    EKString GetDoc() const;

    // Both searches go forward from the current position (an empty name matches any element)
    // and leave every position unchanged when nothing is found. FindChildElem first finds a
    // main element when there is none.
    bool FindElem(const EKString& name = EKString());
    bool FindChildElem(const EKString& name = EKString());
    // The main element becomes the parent level and its current child the main position.
    bool IntoElem();
    bool OutOfElem();
    void ResetPos();
    void ResetMainPos();
    void ResetChildPos();

    EKString GetTagName() const;
    EKString GetData() const;
    EKString GetChildData() const;
    // Fails when there is no main element or it has child elements.
    bool SetData(const EKString& data);

    // After the main element (at the end of the level when there is none); becomes the main element.
    bool AddElem(const EKString& name, const EKString& data = EKString());
    // After the main element (at the start of the level when there is none).
    bool InsertElem(const EKString& name, const EKString& data = EKString());
    // After the child position (at the end when there is none); becomes the child position.
    bool AddChildElem(const EKString& name, const EKString& data = EKString());
    bool x_AddElem(const EKString& name, const EKString& data, int flags);
    // Removes the main element; the main position moves to the sibling before it.
    bool RemoveElem();

    EKString GetAttrib(const EKString& name) const;
    bool SetAttrib(const EKString& name, const EKString& value);
    // Name of the main element's attribute number index, "" when there is none.
    EKString GetAttribName(int index) const;

private:
    struct Node;

    // The document in the encoding its declaration names; false when it cannot be converted.
    bool Encode(std::string& bytes) const;
    Node* MainNode() const;
    Node* ChildNode() const;
    void Clear();

    std::unique_ptr<Node> m_root;
    std::string m_declaration;
    Node* m_pParent = nullptr;
    int m_nMain = -1;
    int m_nChild = -1;
};

} // namespace EKC
