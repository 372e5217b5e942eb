#include "ui/qt/folder_chooser.hpp"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <optional>
#include <string>

#include "ui/qt/qt_main_window.hpp"
#include "ui/qt/question_dialog.hpp"
#include "ui/qt/testing/modal_driver.hpp"
#include "ui/testing/port_cases.hpp"

namespace ui::qt {
namespace {

using testing::close_message_box_if_any;
using testing::when_modal;

// Finds the field by the object name Qt gives it inside its own dialog, the same name
// FolderChooser looks up; null when there is none.
QLineEdit* name_edit(QFileDialog* dialog) {
  return dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
}

// Goes by role rather than by label, so the wording and language of the buttons do not matter.
// Null when the dialog has no button box or no button of that role.
QPushButton* button(QFileDialog* dialog, QDialogButtonBox::ButtonRole role) {
  auto* box = dialog->findChild<QDialogButtonBox*>();
  if (box == nullptr) return nullptr;
  for (QAbstractButton* candidate : box->buttons()) {
    if (box->buttonRole(candidate) == role) return qobject_cast<QPushButton*>(candidate);
  }
  return nullptr;
}

// Resolves symbolic links, so a temporary folder reached through a link still compares equal. A
// path that does not exist gives an empty string, so this is only for folders that are there.
QString canonical(const QString& path) { return QFileInfo(path).canonicalFilePath(); }

// A Wine prefix of the test's own, with C:\ExtraImages\Cats and ...\Dogs.
class FolderChooserTest : public ::testing::Test {
 protected:
  void SetUp() override {
#ifdef _WIN32
    GTEST_SKIP() << "drive C: is the real one on Windows";
#endif
    ASSERT_TRUE(prefix_.isValid());
    // qgetenv gives the same empty result for an unset variable and an empty one, so whether it
    // was set is kept separately for TearDown.
    had_prefix_ = qEnvironmentVariableIsSet("WINEPREFIX");
    old_prefix_ = qgetenv("WINEPREFIX");
    qputenv("WINEPREFIX", QFile::encodeName(prefix_.path()));
    ASSERT_TRUE(QDir(prefix_.path()).mkpath("drive_c/ExtraImages/Cats"));
    ASSERT_TRUE(QDir(prefix_.path()).mkpath("drive_c/ExtraImages/Dogs"));
  }

  void TearDown() override {
    // The environment belongs to the whole process, so later tests would otherwise inherit a
    // prefix whose folder has been deleted.
    if (had_prefix_) {
      qputenv("WINEPREFIX", old_prefix_);
    } else {
      qunsetenv("WINEPREFIX");
    }
  }

  QString drive_c(const QString& rest) const { return prefix_.filePath("drive_c/" + rest); }

  // Deletes the folder and its contents when the fixture goes.
  QTemporaryDir prefix_;
  bool had_prefix_ = false;
  QByteArray old_prefix_;
  QtMainWindow window_;
};

TEST_F(FolderChooserTest, OpensInTheMappedBaseFolderWithThePromptAsTitle) {
  struct Case {
    const char* basedir;
    const char* opens_in;
  };
  const Case kCases[] = {
      {"C:\\", ""},
      {"c:\\ExtraImages\\", "ExtraImages"},
      {"C:/ExtraImages/Cats", "ExtraImages/Cats"},
  };
  for (const bool allownew : {false, true}) {
    for (const Case& c : kCases) {
      SCOPED_TRACE(std::string(c.basedir) + (allownew ? " allowing new" : ""));
      when_modal<FolderChooser>([&](FolderChooser* chooser) {
        EXPECT_EQ(canonical(chooser->directory().absolutePath()), canonical(drive_c(c.opens_in)));
        EXPECT_EQ(chooser->windowTitle(), QStringLiteral("Pick the folder of pictures"));
        EXPECT_EQ(chooser->fileMode(), QFileDialog::Directory);
        EXPECT_TRUE(chooser->testOption(QFileDialog::DontUseNativeDialog));
        EXPECT_TRUE(chooser->testOption(QFileDialog::ShowDirsOnly));
        EXPECT_EQ(chooser->parentWidget(), window_.widget());
        EXPECT_EQ(chooser->windowModality(), Qt::ApplicationModal);
        // What a screen reader says as it opens: the prompt, then the
        // labels that stand beside no field of their own (none).
        EXPECT_EQ(chooser->accessibleName(), QStringLiteral("Pick the folder of pictures"));
        QStringList labels;
        for (const QLabel* label : chooser->findChildren<QLabel*>()) {
          if (label->isVisible()) labels << label->text();
        }
        labels.sort();
        EXPECT_EQ(labels.join(QStringLiteral(", ")).toStdString(), "Directory:, Look in:");
        chooser->reject();
      });
      window_.askdir(c.basedir, "Pick the folder of pictures", allownew);
    }
  }
}

// The desktop's title bar shows the whole prompt, the destination's longest:
// the chooser is wider than the prompt in GNOME's title face (bold, 11
// points), with room for a button on either side.
TEST_F(FolderChooserTest, IsWideEnoughForItsPromptInTheTitleBar) {
  const QString prompt =
      QStringLiteral("Please select/create folder for pictures to be stored on your hard drive");
  when_modal<FolderChooser>([&](FolderChooser* chooser) {
    QFont bold = chooser->font();
    bold.setBold(true);
    bold.setPointSize(11);
    EXPECT_GT(chooser->width(), QFontMetrics(bold).horizontalAdvance(prompt) + 120);
    chooser->reject();
  });
  window_.askdir("C:\\", prompt.toStdString(), true);
}

// A screen reader says the question after a chooser only while the chooser,
// where its focus was, is still there: kept hidden until that is answered.
TEST_F(FolderChooserTest, IsKeptHiddenUntilTheQuestionAfterItIsAnswered) {
  when_modal<FolderChooser>([](FolderChooser* chooser) { chooser->reject(); });
  window_.askdir("C:\\", "Pick", false);
  const auto kept = window_.widget()->findChildren<FolderChooser*>();
  ASSERT_EQ(kept.size(), 1);
  EXPECT_FALSE(kept.front()->isVisible());
  when_modal<QuestionDialog>([](QuestionDialog* dialog) {
    const auto buttons = dialog->findChildren<QPushButton*>();
    ASSERT_FALSE(buttons.isEmpty());
    buttons.front()->click();
  });
  EXPECT_EQ(window_.ask("Go on?", {"OK"}), "OK");
  EXPECT_TRUE(window_.widget()->findChildren<FolderChooser*>().isEmpty());
}

TEST_F(FolderChooserTest, ReturnsTheChosenFolderAsDriveText) {
  struct Case {
    const char* basedir;
    const char* typed;
    const char* chosen;
  };
  // An empty name chooses the folder shown, and a relative one is resolved from it: "../Dogs"
  // typed in C:\ExtraImages\Cats gives C:/ExtraImages/Dogs. The answer has a capital drive letter
  // and forward slashes even where basedir had neither.
  const Case kCases[] = {
      {"C:\\ExtraImages\\", "", "C:/ExtraImages"},
      {"C:\\ExtraImages\\", "Cats", "C:/ExtraImages/Cats"},
      {"c:\\", "ExtraImages", "C:/ExtraImages"},
      {"C:\\ExtraImages\\Cats\\", "../Dogs", "C:/ExtraImages/Dogs"},
  };
  for (const bool allownew : {false, true}) {
    for (const Case& c : kCases) {
      SCOPED_TRACE(std::string(c.basedir) + " typing \"" + c.typed + '"' +
                   (allownew ? " allowing new" : ""));
      when_modal<FolderChooser>([&](FolderChooser* chooser) {
        QLineEdit* name = name_edit(chooser);
        QPushButton* choose = button(chooser, QDialogButtonBox::AcceptRole);
        // A failing ASSERT would only leave the callback, with the chooser still open and askdir
        // waiting; so the failure is recorded and the chooser rejected by hand.
        if (name == nullptr || choose == nullptr) {
          ADD_FAILURE() << "no name field or no accept button";
          chooser->reject();
          return;
        }
        name->setText(QString::fromUtf8(c.typed));
        EXPECT_TRUE(choose->isEnabled());
        choose->click();
        if (chooser->isVisible()) {
          ADD_FAILURE() << "the chooser did not take the folder";
          chooser->reject();
        }
      });
      EXPECT_EQ(window_.askdir(c.basedir, "Pick", allownew), c.chosen);
    }
  }
}

// Windows path text typed into the chooser is that path, as the Windows
// picker takes it, not a name inside the folder the chooser shows; it must
// exist unless new folders are allowed. What the run then makes of a missing
// drive or a share is the run's (a folder that cannot be created).
TEST_F(FolderChooserTest, TakesTypedWindowsPathsAsTheWindowsPickerDoes) {
  struct Case {
    const char* typed;
    bool allownew;
    std::optional<std::string> chosen;  // nothing: the chooser stays open
  };
  // Windows path text comes back as typed, apart from the spaces around it: case and separators
  // stay, and no drive letter is made capital. "Q:\" is taken when new folders are allowed, since
  // nothing then asks whether it exists. In ab"cd the single quote makes accept() build the path
  // itself, while "Cats" in one pair of quotes is left to Qt, which strips them.
  const Case kCases[] = {
      {"C:\\ExtraImages\\Cats", false, "C:\\ExtraImages\\Cats"},
      {"c:/extraimages/dogs", false, "c:/extraimages/dogs"},
      {"C:\\Pics2", false, std::nullopt},
      {"C:\\Pics2", true, "C:\\Pics2"},
      {"  C:\\ExtraImages\\New  ", true, "C:\\ExtraImages\\New"},
      {"Q:\\", true, "Q:\\"},
      {"Q:\\", false, std::nullopt},
      {"\\\\server\\share", true, "\\\\server\\share"},
      {"//server/share", false, std::nullopt},
      // A quote is part of the name typed, not the start of another name.
      {"ab\"cd", true, "C:/ExtraImages/ab\"cd"},
      {"ab\"cd", false, std::nullopt},
      {"\"Cats\"", false, "C:/ExtraImages/Cats"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string("typing \"") + c.typed + '"' + (c.allownew ? " allowing new" : ""));
    when_modal<FolderChooser>([&](FolderChooser* chooser) {
      QLineEdit* name = name_edit(chooser);
      QPushButton* choose = button(chooser, QDialogButtonBox::AcceptRole);
      if (name == nullptr || choose == nullptr) {
        ADD_FAILURE() << "no name field or no accept button";
        chooser->reject();
        return;
      }
      name->setText(QString::fromUtf8(c.typed));
      // A path it takes, the button takes too.
      if (c.chosen) {
        EXPECT_TRUE(choose->isEnabled());
      }
      // Called directly rather than through the button, because clicking a greyed-out button does
      // nothing and the refusals in accept() would go untested.
      chooser->accept();
      EXPECT_EQ(chooser->isVisible(), !c.chosen.has_value());
      // A refused path leaves the chooser open; rejecting it makes askdir return nothing, which is
      // what such a case expects.
      if (chooser->isVisible()) chooser->reject();
    });
    EXPECT_EQ(window_.askdir("C:\\ExtraImages\\", "Pick", c.allownew), c.chosen);
  }
  // Backslash and colon are ordinary characters in a Linux file name, so "Q:\" mistaken for a name
  // in the current folder could have become a real folder there.
  EXPECT_FALSE(QFileInfo::exists(drive_c("ExtraImages/Q:\\")));
}

TEST_F(FolderChooserTest, CancellingOrClosingReturnsNothing) {
  for (const bool by_close_control : {false, true}) {
    SCOPED_TRACE(by_close_control ? "closed" : "cancelled");
    when_modal<FolderChooser>([&](FolderChooser* chooser) {
      // A folder picked before cancelling must not come back either.
      if (QLineEdit* name = name_edit(chooser)) name->setText(QStringLiteral("Cats"));
      if (by_close_control) {
        // Closing a visible dialog rejects it, so this ends like the cancel button.
        chooser->close();
      } else if (QPushButton* cancel = button(chooser, QDialogButtonBox::RejectRole)) {
        cancel->click();
      } else {
        ADD_FAILURE() << "no cancel button";
        chooser->reject();
      }
    });
    EXPECT_EQ(window_.askdir("C:\\ExtraImages\\", "Pick", false), std::nullopt);
  }
}

TEST_F(FolderChooserTest, AllowingNewTakesATypedFolderThatDoesNotExistYet) {
  int warnings = 0;
  for (const bool by_return : {false, true}) {
    SCOPED_TRACE(by_return ? "Return in the name field" : "accept button");
    when_modal<FolderChooser>([&](FolderChooser* chooser) {
      QLineEdit* name = name_edit(chooser);
      QPushButton* choose = button(chooser, QDialogButtonBox::AcceptRole);
      if (name == nullptr || choose == nullptr) {
        ADD_FAILURE() << "no name field or no accept button";
        chooser->reject();
        return;
      }
      name->setFocus();
      // Sends the keys one at a time, so the dialog reacts to each partial name as it does to a
      // person typing, which setText would skip.
      QTest::keyClicks(name, QString::fromStdString(port_cases::kNewFolderName));
      // Qt greys the button out for a name it does not know; the chooser's event filter has to
      // switch it on again.
      EXPECT_TRUE(choose->isEnabled());
      // Should the chooser insist on an existing folder, its complaint is
      // dismissed so that the case fails instead of waiting for a person.
      close_message_box_if_any(&warnings);
      if (by_return) {
        QTest::keyClick(name, Qt::Key_Return);
      } else {
        QTest::mouseClick(choose, Qt::LeftButton);
      }
      if (chooser->isVisible()) {
        ADD_FAILURE() << "the chooser refused the new folder";
        chooser->reject();
      }
    });
    EXPECT_EQ(window_.askdir("C:\\ExtraImages\\", "Pick", true),
              "C:/ExtraImages/" + port_cases::kNewFolderName);
  }
  // Counted over both ways of accepting, so neither may have raised a message box.
  EXPECT_EQ(warnings, 0);
}

TEST_F(FolderChooserTest, WithoutAllowingNewATypedMissingFolderIsRefused) {
  int warnings = 0;
  bool stayed_open = false;
  when_modal<FolderChooser>([&](FolderChooser* chooser) {
    QLineEdit* name = name_edit(chooser);
    QPushButton* choose = button(chooser, QDialogButtonBox::AcceptRole);
    if (name == nullptr || choose == nullptr) {
      ADD_FAILURE() << "no name field or no accept button";
      chooser->reject();
      return;
    }
    name->setFocus();
    QTest::keyClicks(name, QString::fromStdString(port_cases::kNewFolderName));
    // Qt may tell the person the folder is missing; that box is dismissed.
    close_message_box_if_any(&warnings);
    QTest::keyClick(name, Qt::Key_Return);
    close_message_box_if_any(&warnings);
    choose->click();
    // Noted before the reject below, which makes askdir return nothing in any case; only this flag
    // shows that Return and the button were both refused.
    stayed_open = chooser->isVisible();
    chooser->reject();
  });
  EXPECT_EQ(window_.askdir("C:\\ExtraImages\\", "Pick", false), std::nullopt);
  EXPECT_TRUE(stayed_open);
}

}  // namespace
}  // namespace ui::qt
