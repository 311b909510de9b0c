#pragma once

#include <QWidget>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace EKC {
class EKPoint3d;
}

namespace KVR {

// The vertex table of a line or polygon with a Z increment and the height-mode box. It only
// shows and holds values: the property dialog listens to its widgets and edits the geometry.
class KVRLineAndPolygonSpaceInfo : public QWidget
{
    Q_OBJECT

public:
    KVRLineAndPolygonSpaceInfo();

    // One row per vertex: X, Y and Z as fixed-point text with ten decimals.
    void FillVertexTable(const EKC::EKPoint3d* points, int count);
    // The Z increment as a number; 0 for text that is none.
    double GetZAddValue() const;

    QTableWidget* GetVertexTable() const;
    QPushButton* GetZAddButton() const;
    QComboBox* GetHeightModeBox() const;

private:
    QTableWidget* m_pVertexTable;
    QLineEdit* m_pZAddEdit;
    QPushButton* m_pZAddButton;
    QComboBox* m_pHeightModeComboBox;
};

} // namespace KVR
