// The data-server dialog on a started engine facade whose engine answers are scripted.
#include "dialog/kvrconnecttoserverdialog.h"
#include "dialog/kvrprompt.h"
#include "model/kvrconnecttoservermodel.h"
#include "tool/kvronlinesettings.h"

#include "enginefixture.h"
#include "ekglobe3dscene.h"
#include "kvrmemorysecretstore.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace KVR;
using EKC::EK3DScene;
using EKC::EKString;

namespace {

// Builds one record in the stored form. The port is a JSON number, so comparing with a record
// whose port is a string would fail.
QJsonObject Record(const QString& address, int port, const QString& user, const QString& password)
{
    return QJsonObject{{"serveraddress", address}, {"port", port}, {"username", user}, {"password", password}};
}

// Needs an item in every cell of the row, since each one is dereferenced.
QStringList RowTexts(const QTableWidget* table, int row)
{
    QStringList texts;
    for (int column = 0; column < table->columnCount(); ++column)
        texts << table->item(row, column)->text();
    return texts;
}

// Replaces both outside partners of the dialog. Connection attempts are logged in calls and
// answered with engineAnswer, and prompts are logged and answered at once, so no test waits for a
// server or a user.
class ConnectToServerDialogTest : public StartedEngine
{
protected:
    void SetUp() override
    {
        StartedEngine::SetUp();
        KVROnlineSettings::SetValueForTest("DataServer/Host", "");
        engine.SetConnectServerFunc([this](EK3DScene*, const EKString& server, uint16_t port, const EKString& user,
                                           const EKString& password) {
            calls << QString("%1 %2 %3 %4").arg(server.Cstr()).arg(port).arg(user.Cstr()).arg(password.Cstr());
            // The raw bytes are kept because the formatted text above has already been decoded and
            // would not show which encoding reached the engine.
            rawUsers << QByteArray(user.Cstr());
            return engineAnswer;
        });
        // A plain message is answered with the Ok code, any other prompt with the caption of the
        // button to press.
        KVRPrompt::SetAnswerer([this](const KVRPromptRequest& request) {
            prompts << request.text;
            if (request.kind == KVRPromptRequest::Message)
                return QVariant(int(QMessageBox::Ok));
            return QVariant(questionAnswer);
        });
    }

    void TearDown() override
    {
        // The answerer captures this fixture, so it is removed before the fixture goes. Reloading
        // the settings then drops the host value set for the test.
        KVRPrompt::SetAnswerer({});
        KVROnlineSettings::Reload();
        StartedEngine::TearDown();
    }

    // Writes through a model of its own. Call it before Open, which shows the records stored at
    // that time.
    void Store(const QJsonArray& records)
    {
        KVRConnectToServerModel model;
        model.InitConnectServerRecord();
        model.WriteConnectServerInfo(records);
    }

    // Reads through a fresh model, so it returns what was really stored and not the state of an
    // open dialog.
    static QJsonArray Stored() { return KVRConnectToServerModel().GetConnectServerRecord(); }

    // A shown dialog on the engine whose usage records go into m_records.
    QPointer<KVRConnectToServerDialog> Open()
    {
        // Created without a parent or another owner: it deletes itself after closing, and the
        // returned QPointer then turns null.
        auto* dialog = new KVRConnectToServerDialog(nullptr);
        dialog->SetEngine(&engine);
        QObject::connect(dialog, &KVRBaseDialog::SignalRecordUserOperation,
                         [this](QString op, QString, QString) { records << op; });
        dialog->show();
        return dialog;
    }

    static QTableWidget* Table(QWidget* dialog) { return dialog->findChild<QTableWidget*>(); }

    // Item views take mouse events on their viewport, and visualItemRect gives coordinates in that
    // viewport, so the dialog has to be shown first.
    static void ClickCell(QWidget* dialog, int row, int column)
    {
        QTableWidget* table = Table(dialog);
        QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier,
                          table->visualItemRect(table->item(row, column)).center());
    }

    // Finds a button by its exact caption, or returns null.
    static QPushButton* Button(QWidget* dialog, const QString& text)
    {
        for (QPushButton* button : dialog->findChildren<QPushButton*>())
            if (button->text() == text)
                return button;
        return nullptr;
    }

    static bool Gone(const QPointer<KVRConnectToServerDialog>& dialog)
    {
        // A pending deleteLater is not carried out by plain event processing in a test body, so it
        // is sent explicitly before the pointer is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return dialog.isNull();
    }

    KVRScopedMemorySecretStore m_store;
    QStringList calls;
    QList<QByteArray> rawUsers;
    // 0 lets the connection succeed; other values are engine error codes.
    int engineAnswer = 0;
    QStringList prompts;
    QString questionAnswer;
    QStringList records;
};

} // namespace

TEST_F(ConnectToServerDialogTest, ShowsTheStoredRecordsWithMaskedPasswords)
{
    Store({Record("a.example", 15, "u", "secret"), Record("b.example", 16, "v", "")});
    QPointer<KVRConnectToServerDialog> dialog = Open();
    QTableWidget* table = Table(dialog);
    ASSERT_EQ(table->rowCount(), 2);
    // The mask has one star per character: six for "secret", none for an empty password.
    EXPECT_EQ(RowTexts(table, 0), QStringList({"a.example", "15", "u", "******"}));
    EXPECT_EQ(RowTexts(table, 1), QStringList({"b.example", "16", "v", ""}));
    // The real password stays in the item's user data; the cell text is only for display.
    EXPECT_EQ(table->item(0, 3)->data(Qt::UserRole).toString(), "secret");
    // No row has been chosen yet, so neither button has anything to act on.
    EXPECT_FALSE(Button(dialog, "删除")->isEnabled());
    EXPECT_FALSE(Button(dialog, "连接")->isEnabled());
    dialog->close();
    EXPECT_TRUE(Gone(dialog));
    EXPECT_TRUE(prompts.isEmpty());
    // Closing must write back the real passwords, not the stars.
    EXPECT_EQ(Stored(), QJsonArray({Record("a.example", 15, "u", "secret"), Record("b.example", 16, "v", "")}));
}

TEST_F(ConnectToServerDialogTest, ANewRowLeftWithPlaceholdersIsKeptOrDroppedOnClose)
{
    struct Case
    {
        const char* answer;
        QJsonArray stored;
    };
    // When the row is saved, the port text is not a number and becomes 0, and the password hint is
    // stored as an empty password instead of as text.
    const Case cases[] = {
        {"放弃", {Record("a", 1, "u", "p")}},
        {"保存", {Record("a", 1, "u", "p"), Record("输入服务器地址", 0, "输入用户名", "")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        // Reset in each pass, since closing the dialog writes the records again.
        Store({Record("a", 1, "u", "p")});
        prompts.clear();
        records.clear();
        questionAnswer = QString::fromUtf8(c.answer);
        QPointer<KVRConnectToServerDialog> dialog = Open();
        QTableWidget* table = Table(dialog);
        QTest::mouseClick(Button(dialog, "新建"), Qt::LeftButton);
        ASSERT_EQ(table->rowCount(), 2);
        EXPECT_EQ(RowTexts(table, 1), QStringList({"输入服务器地址", "输入端口号", "输入用户名", "输入密码"}));
        // The new row is made current at its first column.
        EXPECT_EQ(table->currentItem(), table->item(1, 0));
        EXPECT_EQ(records, QStringList{"0147"});
        QTest::mouseClick(Button(dialog, "取消"), Qt::LeftButton);
        EXPECT_TRUE(Gone(dialog));
        EXPECT_EQ(prompts, QStringList{"是否保存无效数据"});
        EXPECT_EQ(Stored(), c.stored);
    }
}

TEST_F(ConnectToServerDialogTest, ADoubleClickedPasswordShowsUntilTheSelectionMoves)
{
    Store({Record("a", 1, "u", "secret"), Record("b", 2, "v", "other")});
    QPointer<KVRConnectToServerDialog> dialog = Open();
    QTableWidget* table = Table(dialog);
    QWidget* viewport = table->viewport();
    // The position can be reused because no row is added, removed or resized in this test.
    const QPoint cell = table->visualItemRect(table->item(0, 3)).center();
    // The single click selects the row, which enables the two buttons; only the double click
    // reveals the password.
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, cell);
    EXPECT_TRUE(Button(dialog, "删除")->isEnabled());
    EXPECT_TRUE(Button(dialog, "连接")->isEnabled());
    QTest::mouseDClick(viewport, Qt::LeftButton, Qt::NoModifier, cell);
    EXPECT_EQ(table->item(0, 3)->text(), "secret");

    // Changing the current cell is what puts the mask back.
    table->setCurrentCell(1, 0);
    EXPECT_EQ(table->item(0, 3)->text(), "******");
    EXPECT_EQ(table->item(0, 3)->data(Qt::UserRole).toString(), "secret");

    // A committed edit of the shown password becomes the password.
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, cell);
    QTest::mouseDClick(viewport, Qt::LeftButton, Qt::NoModifier, cell);
    // Setting the edit role has the effect of an editor committing its text. The seven letters of
    // "changed" then give seven stars.
    table->item(0, 3)->setData(Qt::EditRole, "changed");
    EXPECT_EQ(table->item(0, 3)->text(), "*******");
    EXPECT_EQ(table->item(0, 3)->data(Qt::UserRole).toString(), "changed");
    table->setCurrentCell(1, 0);

    // Typing into a password cell opened otherwise changes only the shown text.
    table->item(1, 3)->setText("typed");
    // The cell was not revealed by a double click, so the stored password stays "other", and that
    // is what closing saves.
    EXPECT_EQ(table->item(1, 3)->data(Qt::UserRole).toString(), "other");
    dialog->close();
    EXPECT_TRUE(Gone(dialog));
    EXPECT_EQ(Stored(), QJsonArray({Record("a", 1, "u", "changed"), Record("b", 2, "v", "other")}));
}

TEST_F(ConnectToServerDialogTest, RemovingTheRowOfAShownPasswordForgetsIt)
{
    Store({Record("a", 1, "u", "secret"), Record("b", 2, "v", "other")});
    QPointer<KVRConnectToServerDialog> dialog = Open();
    QTableWidget* table = Table(dialog);
    const QPoint cell = table->visualItemRect(table->item(0, 3)).center();
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, cell);
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, cell);
    // The password has to be showing here, because only then does the dialog remember a cell that
    // the removal must make it forget.
    ASSERT_EQ(table->item(0, 3)->text(), "secret");
    QTest::mouseClick(Button(dialog, "删除"), Qt::LeftButton);
    ASSERT_EQ(table->rowCount(), 1);
    EXPECT_EQ(records, QStringList{"0148"});
    // Moving the selection afterwards must not touch the removed cell.
    table->setCurrentCell(0, 3);
    // This is a real change of the current cell, from column 3 to column 0, so the code that hides
    // a shown password again runs after its row is gone.
    table->setCurrentCell(0, 0);
    EXPECT_EQ(RowTexts(table, 0), QStringList({"b", "2", "v", "*****"}));
    dialog->close();
    EXPECT_TRUE(Gone(dialog));
    EXPECT_EQ(Stored(), QJsonArray{Record("b", 2, "v", "other")});
}

TEST_F(ConnectToServerDialogTest, EachConnectionResultHasItsMessage)
{
    Store({Record("srv", 15, "u", "pw")});
    struct Case
    {
        int engineAnswer;
        const char* text;
        bool closes;
    };
    // The facade turns engine answers 1, 9, 3, 2 into results 2, 3, 4, 5; 0 connects (result 1),
    // and the same server again gives result 0.
    const Case cases[] = {
        {1, "服务器已满，请稍后连接!", false},
        {9, "连接服务器失败!", false},
        {3, "未知原因导致连接失败!", false},
        {2, "用户名密码错误，请核对信息!", false},
        {0, "连接服务器成功!", true},
        {0, "已连接!", false},
    };
    // The order of the cases matters because the engine stays the same throughout: the failures
    // come first, then the success, and only after that can the server count as already connected.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        prompts.clear();
        records.clear();
        engineAnswer = c.engineAnswer;
        QPointer<KVRConnectToServerDialog> dialog = Open();
        // Selecting the row enables the connect button; any column will do.
        ClickCell(dialog, 0, 1);
        QTest::mouseClick(Button(dialog, "连接"), Qt::LeftButton);
        EXPECT_EQ(prompts, QStringList{QString::fromUtf8(c.text)});
        EXPECT_EQ(records, QStringList{"0149"});
        // Only a new connection closes the dialog by itself. In the other cases the test closes
        // it, so that every pass ends without one.
        if (!c.closes)
            dialog->close();
        EXPECT_TRUE(Gone(dialog));
    }
    // Six cases but five calls: the last one finds the server already connected and does not ask
    // the engine again.
    EXPECT_EQ(calls, QStringList({"srv 15 u pw", "srv 15 u pw", "srv 15 u pw", "srv 15 u pw", "srv 15 u pw"}));
}

TEST_F(ConnectToServerDialogTest, CellTextsReachTheEngineAsTyped)
{
    Store({Record("srv", 15, "u", "pw")});
    QPointer<KVRConnectToServerDialog> dialog = Open();
    QTableWidget* table = Table(dialog);
    // Text that is not a number reaches the engine as port 0, and 0 is also what gets stored.
    table->item(0, 1)->setText("abc");
    table->item(0, 2)->setText("张三");
    ClickCell(dialog, 0, 0);
    QTest::mouseClick(Button(dialog, "连接"), Qt::LeftButton);
    EXPECT_EQ(calls, QStringList{"srv 0 张三 pw"});
    ASSERT_EQ(rawUsers.size(), 1);
    // The UTF-8 form of the two characters, three bytes each.
    EXPECT_EQ(rawUsers[0], QByteArray("\xe5\xbc\xa0\xe4\xb8\x89"));
    EXPECT_TRUE(Gone(dialog)) << "a successful connection closes the dialog";
    EXPECT_EQ(Stored(), QJsonArray{Record("srv", 0, "张三", "pw")});
}

TEST_F(ConnectToServerDialogTest, ConnectingNeedsAnEngineARowAndACurrentRow)
{
    Store({});
    QPointer<KVRConnectToServerDialog> dialog = Open();
    // With no row chosen the button is disabled and would ignore the click, so it is enabled by
    // hand to reach the check behind it.
    Button(dialog, "连接")->setEnabled(true);
    QTest::mouseClick(Button(dialog, "连接"), Qt::LeftButton);
    EXPECT_EQ(prompts, QStringList{"当前没有连接记录!"});
    // A refused attempt is not recorded as a user operation.
    EXPECT_TRUE(records.isEmpty());
    dialog->close();
    EXPECT_TRUE(Gone(dialog));

    Store({Record("srv", 15, "u", "pw")});
    prompts.clear();
    dialog = Open();
    // A row exists now but none is current; this is passed over silently, unlike the empty table.
    Table(dialog)->setCurrentItem(nullptr);
    Button(dialog, "连接")->setEnabled(true);
    QTest::mouseClick(Button(dialog, "连接"), Qt::LeftButton);
    // Without an engine even a current row leads to no prompt, no record and no call.
    dialog->SetEngine(nullptr);
    Table(dialog)->setCurrentCell(0, 0);
    QTest::mouseClick(Button(dialog, "连接"), Qt::LeftButton);
    EXPECT_TRUE(prompts.isEmpty());
    EXPECT_TRUE(records.isEmpty());
    EXPECT_TRUE(calls.isEmpty());
    dialog->close();
    EXPECT_TRUE(Gone(dialog));
}
