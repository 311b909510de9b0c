/*
 * Builds the three coordinate pages of the fly-to dialog from a few shared helpers. Each page
 * creates its edits with a pattern validator, then lays them out in a grid under an example line.
 * The pages only hold fields; parsing and keeping them in step is left to the dialog, which
 * reaches the edits through the public members.
 */
#include "dialog/kvrflytopointtabs.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegExpValidator>

#include <initializer_list>
#include <utility>

namespace KVR {

namespace {

// The unescaped dot matches any character, as the field has always accepted.
const char* const kDecimalPattern = "^-?[0-9]+(.[0-9]+)?$";
// Digits with an optional minus and no fraction. "-0" passes, which the dialog needs for values
// between -1 and 0.
const char* const kWholePattern = "^-?[0-9]+([0-9]+)?$";

QValidator* NewValidator(const char* pattern, QObject* parent)
{
    return new QRegExpValidator(QRegExp(QString::fromLatin1(pattern)), parent);
}

QLineEdit* NewEdit(QWidget* parent, const char* pattern)
{
    auto* edit = new QLineEdit(parent);
    // The edit owns its validator, so both go together. With a validator set, QLineEdit emits
    // editingFinished only for acceptable text, so an emptied field does not trigger it.
    edit->setValidator(NewValidator(pattern, edit));
    return edit;
}

QLabel* NewLabel(const char* text, QWidget* parent)
{
    return new QLabel(QString::fromUtf8(text), parent);
}

// A caption, then each field followed by its unit.
void AddRow(QGridLayout* grid, int row, const char* caption,
            std::initializer_list<std::pair<QLineEdit*, const char*>> fields, QWidget* parent)
{
    grid->addWidget(NewLabel(caption, parent), row, 0);
    // Captions take column 0, then fields and units alternate. Two fields fill columns 0 to 4 and
    // three fill 0 to 6, which is why the example lines span 5 and 7 columns.
    int column = 1;
    for (const auto& field : fields) {
        grid->addWidget(field.first, row, column++);
        grid->addWidget(NewLabel(field.second, parent), row, column++);
    }
}

} // namespace

QValidator* NewDecimalCoordinateValidator(QObject* parent)
{
    return NewValidator(kDecimalPattern, parent);
}

XiaoShuTab::XiaoShuTab(QWidget* parent)
    : QWidget(parent)
    , m_pLonEdit(NewEdit(this, kDecimalPattern))
    , m_pLatEdit(NewEdit(this, kDecimalPattern))
{
    auto* grid = new QGridLayout(this);
    grid->addWidget(NewLabel("输入要到达的坐标，例如 116.6°,39.9°", this), 0, 0, 1, 3);
    AddRow(grid, 1, "经度：", {{m_pLonEdit, "（-180~180）度"}}, this);
    AddRow(grid, 2, "纬度：", {{m_pLatEdit, "（-90~90）度"}}, this);
}

DuFenTab::DuFenTab(QWidget* parent)
    : QWidget(parent)
    , m_pLonDegreeEdit(NewEdit(this, kWholePattern))
    , m_pLonMinuteEdit(NewEdit(this, kDecimalPattern))
    , m_pLatDegreeEdit(NewEdit(this, kWholePattern))
    , m_pLatMinuteEdit(NewEdit(this, kDecimalPattern))
{
    auto* grid = new QGridLayout(this);
    grid->addWidget(NewLabel("输入要到达的坐标，例如 95°10.1702′, 49°12.4015′", this), 0, 0, 1, 5);
    AddRow(grid, 1, "经度：", {{m_pLonDegreeEdit, "度"}, {m_pLonMinuteEdit, "分"}}, this);
    AddRow(grid, 2, "纬度：", {{m_pLatDegreeEdit, "度"}, {m_pLatMinuteEdit, "分"}}, this);
}

DuFenMiaoTab::DuFenMiaoTab(QWidget* parent)
    : QWidget(parent)
    , m_pLonDegreeEdit(NewEdit(this, kWholePattern))
    , m_pLonMinuteEdit(NewEdit(this, kWholePattern))
    , m_pLonSecondEdit(NewEdit(this, kDecimalPattern))
    , m_pLatDegreeEdit(NewEdit(this, kWholePattern))
    , m_pLatMinuteEdit(NewEdit(this, kWholePattern))
    , m_pLatSecondEdit(NewEdit(this, kDecimalPattern))
{
    auto* grid = new QGridLayout(this);
    grid->addWidget(NewLabel("输入要到达的坐标，例如 11°18′54.37″, 39°13′46.57″", this), 0, 0, 1, 7);
    AddRow(grid, 1, "经度：", {{m_pLonDegreeEdit, "度"}, {m_pLonMinuteEdit, "分"}, {m_pLonSecondEdit, "秒"}}, this);
    AddRow(grid, 2, "纬度：", {{m_pLatDegreeEdit, "度"}, {m_pLatMinuteEdit, "分"}, {m_pLatSecondEdit, "秒"}}, this);
}

} // namespace KVR
