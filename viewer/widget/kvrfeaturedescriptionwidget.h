#pragma once

#include <QWidget>

class QPlainTextEdit;

namespace EKC {
class EKFeature;
}

namespace KVR {

class KVREngine;

// The "说明" tab: the feature's description in a plain-text editor that the dialog reads on OK.
class KVRFeatureDescriptionWidget : public QWidget
{
    Q_OBJECT

public:
    // The engine is not used.
    KVRFeatureDescriptionWidget(KVREngine* engine, QWidget* parent = nullptr);

    QPlainTextEdit* GetTextEdit() const { return m_pTextEdit; }

public slots:
    // Shows the feature's description; a null feature leaves the text.
    void SlotGetFeature(EKC::EKFeature* pFeature);

private:
    QPlainTextEdit* m_pTextEdit;
};

} // namespace KVR
