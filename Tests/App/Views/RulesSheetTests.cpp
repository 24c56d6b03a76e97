/*
 * Checks the sheet for AI sorting rules: first its static logic on plain settings and documents,
 * then the dialog on a real board. The sheet edits a working copy of the board's settings, and
 * that copy reaches the board and its storage only through Save Rules. So the tests compare three
 * places: the copy in `settings()`, the board's record in memory and the stored record. Cancel, a
 * failing save and a board switch must leave the last two as they were. Changing the board's
 * groups while the sheet is open refreshes its pop-ups but must not touch the copy.
 */
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

#include "Model/BoardControllerTexts.h"
#include "SheetsFixture.h"

namespace tesselwick::testing {

namespace {

CanvasItem region(const std::string& title, double x) { return CanvasItem::region(title, Rect{x, 0, 300, 300}, std::nullopt); }

// Without a destination the rule leaves files in place. The random id is what moving and numbering
// go by, so rules with equal values can still be told apart.
AISortRule ruleOf(AISortRule::Match match, std::string value, std::optional<UUID> destination = std::nullopt) {
    AISortRule rule;
    rule.id = UUID::random();
    rule.match = match;
    rule.value = std::move(value);
    rule.destination = destination;
    return rule;
}

// A group with no title at all appears as "(none)", which keeps it apart from one whose title is
// an empty string.
std::vector<std::string> titles(const std::vector<CanvasItem>& items) {
    std::vector<std::string> result;
    for (const CanvasItem& item : items) result.push_back(item.text.value_or("(none)"));
    return result;
}

// A user's pick in a pop-up: the entry shown, then `activated`.
void pick(QComboBox* combo, int index) {
    // QComboBox emits `activated` only for a user's choice, not for setCurrentIndex, so the signal
    // is sent by hand. The sheet may rebuild its rule boxes in response, so callers look widgets
    // up again afterwards.
    combo->setCurrentIndex(index);
    Q_EMIT combo->activated(index);
}

}  // namespace

// The inbox, collapsed groups and groups that exclude AI sorting are not offered, and neither is a
// group inside an excluded one. A row inside an ordinary group is. The rest are sorted by title in
// code-point order, with the untitled group first and "photos" after the capitalised names.
TEST(AISortRulesLogic, GroupsOfferedAsDestinations) {
    BoardDocument document;
    CanvasItem photos = region("Photos", 0);
    CanvasItem twinA = region("Twins", 400);
    CanvasItem twinB = region("Twins", 800);
    CanvasItem lower = region("photos", 1200);
    CanvasItem untitled = region("", 1600);
    // Removes the title entirely, which is not the same as the empty string passed above.
    untitled.text.reset();
    CanvasItem inbox = region("Inbox", 2000);
    inbox.role = RegionRole::inbox;
    CanvasItem collapsed = region("Old", 2400);
    collapsed.isCollapsed = true;
    CanvasItem guarded = region("Private", 2800);
    guarded.excludesAISorting = true;
    CanvasItem inside = region("Inside", 2850);
    inside.parentID = guarded.id;
    CanvasItem row = region("Row", 10);
    row.role = RegionRole::row;
    row.parentID = photos.id;
    document.perform("Groups", [&](Transaction& change) {
        for (const CanvasItem& item : {photos, twinA, twinB, lower, untitled, inbox, collapsed, guarded, inside, row})
            change.set(item);
    });
    const auto found = AISortRulesView::groups(document);
    EXPECT_EQ(titles(found), (std::vector<std::string>{"(none)", "Photos", "Row", "Twins", "Twins", "photos"}));
    // The two "Twins" tie on title and are then ordered by the text of their ids. Ids are random,
    // so which twin comes first differs between runs and has to be worked out here.
    const bool idOrder = twinA.id.text() < twinB.id.text();
    EXPECT_EQ(found[3].id, idOrder ? twinA.id : twinB.id);
}

TEST(AISortRulesLogic, MovingNumberingAndSaving) {
    AISortingSettings settings;
    for (const char* value : {"a", "b", "c"}) settings.rules.push_back(ruleOf(AISortRule::Match::nameContains, value));
    // The ids are copied out because moving reorders the vector, after which an index would point
    // at another rule.
    const UUID a = settings.rules[0].id, c = settings.rules[2].id;
    auto order = [&] {
        std::string text;
        for (const AISortRule& rule : settings.rules) text += rule.value;
        return text;
    };
    // The steps build on each other. Moving the first rule up or the last one down changes
    // nothing; then "abc" becomes "bac" and "bca", and an unknown id leaves that order alone.
    const struct {
        UUID id;
        int step;
        const char* after;
    } moves[] = {{a, -1, "abc"}, {c, +1, "abc"}, {a, +1, "bac"}, {c, -1, "bca"}, {UUID::random(), +1, "bca"}};
    for (const auto& move : moves) {
        AISortRulesView::move(settings, move.id, move.step);
        EXPECT_EQ(order(), move.after);
    }
    // Numbers start at 1 and follow the current order "bca", so c is 2 and a is 3. An id that is
    // not in the list gives 1.
    EXPECT_EQ(AISortRulesView::ruleNumber(settings, c), 2);
    EXPECT_EQ(AISortRulesView::ruleNumber(settings, a), 3);
    EXPECT_EQ(AISortRulesView::ruleNumber(settings, UUID::random()), 1);

    // A value must hold something besides white space, and that includes line breaks, no-break
    // spaces and em spaces. Spaces around real text are allowed.
    const struct {
        const char* value;
        bool canSave;
    } values[] = {{"x", true}, {" x ", true}, {"", false}, {"  \t", false}, {"\n", false}, {"\xC2\xA0\xE2\x80\x83", false}};
    for (const auto& value : values) {
        AISortingSettings one;
        one.rules.push_back(ruleOf(AISortRule::Match::folderContains, value.value));
        EXPECT_EQ(AISortRulesView::canSave(one), value.canSave) << value.value;
    }
    // An empty rule list can be saved; otherwise a user could not remove the last rule.
    EXPECT_TRUE(AISortRulesView::canSave(AISortingSettings{}));

    AISortRule fresh = AISortRulesView::newRule();
    EXPECT_EQ(fresh.match, AISortRule::Match::nameContains);
    EXPECT_TRUE(fresh.value.empty());
    EXPECT_FALSE(fresh.destination);
    // Choosing the match a rule already has keeps its value. A real change replaces it: file type
    // starts at "image" because it needs a category, and the text matches start empty, which
    // blocks saving until something is typed.
    fresh.value = "typed";
    AISortRulesView::changeMatch(fresh, AISortRule::Match::nameContains);
    EXPECT_EQ(fresh.value, "typed");
    AISortRulesView::changeMatch(fresh, AISortRule::Match::fileType);
    EXPECT_EQ(fresh.value, "image");
    AISortRulesView::changeMatch(fresh, AISortRule::Match::folderContains);
    EXPECT_EQ(fresh.value, "");
}

class RulesSheetTest : public SheetsFixture {
public:
    // The board gets copies of these two items, but the ids are shared, so a test can use
    // `photos.id` as a destination or put a changed copy back in its place.
    CanvasItem photos = region("Photos", 0);
    CanvasItem drafts = region("Drafts", 400);

    RulesSheetTest() {
        openWindow();
        board().perform("Groups", [&](Transaction& change) {
            change.set(photos);
            change.set(drafts);
        });
    }

    // Call this before opening the sheet, which shows the settings it finds when it opens. A
    // failing ASSERT here leaves only this helper, not the test that called it.
    void store(std::vector<AISortRule> rules, bool onlyInbox = false) {
        AISortingSettings settings;
        settings.onlyInbox = onlyInbox;
        settings.rules = std::move(rules);
        ASSERT_TRUE(board().saveAISortRules(settings));
    }
    // Reads the stored record, not the one in memory, so it shows what was really written. It
    // follows the board that is open now; after a switch it would read the other board.
    AISortingSettings stored() { return storedRecord(board().record.get().id).aiSorting; }

    // The boxes are searched for on each call, because adding, moving or removing rules can
    // replace them.
    static QList<QGroupBox*> boxes(AISortRulesView& sheet) { return named<QGroupBox>(sheet, "aiSortRule"); }
    static QString header(QGroupBox* box) {
        for (QLabel* label : box->findChildren<QLabel*>())
            if (label->text().startsWith("Rule ")) return label->text();
        return {};
    }
    // The buttons are found by accessible name, so these names are checked along with whatever a
    // test does. Null means no such button.
    static QToolButton* tool(QGroupBox* box, const char* name) {
        for (QToolButton* button : box->findChildren<QToolButton*>())
            if (button->accessibleName() == name) return button;
        return nullptr;
    }
    static QStringList headers(AISortRulesView& sheet) {
        QStringList result;
        for (QGroupBox* box : boxes(sheet)) result << header(box);
        return result;
    }
};

TEST_F(RulesSheetTest, ShowsTheStoredSettingsAndTheFixedTexts) {
    store({ruleOf(AISortRule::Match::fileType, "pdf", photos.id), ruleOf(AISortRule::Match::folderContains, "/Work")},
          true);
    AISortRulesView& sheet = openRules();
    EXPECT_TRUE(sheet.isModal());
    EXPECT_EQ(sheet.windowModality(), Qt::WindowModal);
    EXPECT_TRUE(sheet.onlyInboxBox()->isChecked());
    EXPECT_EQ(sheet.onlyInboxBox()->text(), "Only sort new files in the Inbox");
    const QStringList texts = visibleTexts(sheet);
    EXPECT_TRUE(texts.contains("AI Sorting Rules"));
    EXPECT_TRUE(texts.contains(SheetTexts::kManualGroupsHelp));
    EXPECT_TRUE(texts.contains(SheetTexts::kRulesOrderHelp));
    EXPECT_EQ(headers(sheet), (QStringList{"Rule 1", "Rule 2"}));
    QGroupBox* first = boxes(sheet)[0];
    // The "Rule 1" heading is a label inside the box, so the group box's own title stays empty.
    EXPECT_TRUE(first->title().isEmpty());
    auto* category = first->findChild<QComboBox*>("categoryPicker");
    EXPECT_EQ(items(*category), (QStringList{"Folders", "Images", "Videos", "Audio", "PDFs", "Documents", "Spreadsheets",
                                             "Presentations", "Code", "Text", "Archives", "Apps", "Other"}));
    // The stored value is "pdf" while the pop-up shows "PDFs": the shown name and the saved value
    // are separate.
    EXPECT_EQ(category->currentText(), "PDFs");
    EXPECT_EQ(category->accessibleName(), "File type");
    auto* destination = first->findChild<QComboBox*>("destinationPicker");
    // "Leave in place" is always on top and the groups follow by title, so Drafts comes before
    // Photos although Photos was added first.
    EXPECT_EQ(items(*destination), (QStringList{"Leave in place", "File into Drafts", "File into Photos"}));
    EXPECT_EQ(destination->currentText(), "File into Photos");
    auto* text = boxes(sheet)[1]->findChild<QLineEdit*>("ruleText");
    EXPECT_EQ(text->text(), "/Work");
    EXPECT_EQ(text->placeholderText(), "e.g. /Projects/Client");
    EXPECT_EQ(text->accessibleName(), "Rule match text");
    EXPECT_EQ(items(*first->findChild<QComboBox*>("matchPicker")),
              (QStringList{"File type", "Filename contains", "Folder path contains"}));
    const struct {
        const char* name;
        const char* tip;
    } tools[] = {{"Move rule up", "Run this rule earlier"}, {"Move rule down", "Run this rule later"},
                 {"Remove rule", "Remove this rule"}};
    for (const auto& each : tools) {
        ASSERT_NE(tool(first, each.name), nullptr) << each.name;
        EXPECT_EQ(tool(first, each.name)->toolTip(), each.tip);
        EXPECT_FALSE(tool(first, each.name)->icon().isNull()) << each.name;
    }
}

TEST_F(RulesSheetTest, OnlyLeaveInPlaceWhenNoGroupQualifiesAndAnUnavailableDestinationIsKept) {
    const UUID gone = UUID::random();
    // The changed copies keep their ids, so they replace the two groups on the board instead of
    // adding more. One is now collapsed and the other excluded, which leaves no group to offer.
    board().perform("Protect", [&](Transaction& change) {
        CanvasItem closed = photos;
        closed.isCollapsed = true;
        CanvasItem guarded = drafts;
        guarded.excludesAISorting = true;
        change.set(closed);
        change.set(guarded);
    });
    store({ruleOf(AISortRule::Match::nameContains, "a"), ruleOf(AISortRule::Match::nameContains, "b", gone)});
    AISortRulesView& sheet = openRules();
    auto* plain = boxes(sheet)[0]->findChild<QComboBox*>("destinationPicker");
    EXPECT_EQ(items(*plain), (QStringList{"Leave in place"}));
    auto* pointing = boxes(sheet)[1]->findChild<QComboBox*>("destinationPicker");
    // The extra entry appears only in the rule that points at the missing group. The first rule,
    // with no destination, does not get it.
    EXPECT_EQ(items(*pointing), (QStringList{"Leave in place", "Unavailable group (files stay in place)"}));
    EXPECT_EQ(pointing->currentIndex(), 1);
    // Saving must write the unknown id back unchanged, so the rule works again if its group
    // returns.
    sheet.saveRules();
    EXPECT_EQ(stored().rules[1].destination, gone);
}

TEST_F(RulesSheetTest, SwitchingTheMatchResetsTheValueOnlyWhenTheUserDoesIt) {
    store({ruleOf(AISortRule::Match::nameContains, "invoice")});
    AISortRulesView& sheet = openRules();
    // Index 0 is "File type" and, further down, index 1 is "Filename contains", in the order of
    // the match pop-up.
    pick(boxes(sheet)[0]->findChild<QComboBox*>("matchPicker"), 0);
    EXPECT_EQ(sheet.settings().rules[0].value, "image");
    EXPECT_EQ(boxes(sheet)[0]->findChild<QComboBox*>("categoryPicker")->currentText(), "Images");
    EXPECT_TRUE(sheet.saveButton()->isEnabled());
    // A change of the board's groups rebuilds the pop-ups, not the working copy.
    board().perform("Group", [&](Transaction& change) { change.set(region("Music", 900)); });
    EXPECT_EQ(sheet.settings().rules[0].value, "image");
    // Four entries: "Leave in place" plus Drafts, Photos and the new Music.
    EXPECT_EQ(items(*boxes(sheet)[0]->findChild<QComboBox*>("destinationPicker")).size(), 4);
    pick(boxes(sheet)[0]->findChild<QComboBox*>("matchPicker"), 1);
    EXPECT_EQ(sheet.settings().rules[0].value, "");
    EXPECT_EQ(boxes(sheet)[0]->findChild<QLineEdit*>("ruleText")->text(), "");
    // Switching back to a text match emptied the value, and a blank value turns Save Rules off
    // again.
    EXPECT_FALSE(sheet.saveButton()->isEnabled());
}

TEST_F(RulesSheetTest, AStoredCategoryOutsideTheListShowsNoEntryAndIsKept) {
    store({ruleOf(AISortRule::Match::fileType, "hologram")});
    AISortRulesView& sheet = openRules();
    // Index -1 shows nothing chosen. Falling back to the first entry would make an unknown
    // category look like "Folders".
    EXPECT_EQ(boxes(sheet)[0]->findChild<QComboBox*>("categoryPicker")->currentIndex(), -1);
    // Rebuilding the pop-ups sets their entries from code. That must not count as a choice, or the
    // unlisted category would be overwritten before the save.
    board().perform("Group", [&](Transaction& change) { change.set(region("Music", 900)); });
    sheet.saveRules();
    EXPECT_EQ(stored().rules[0].value, "hologram");
}

TEST_F(RulesSheetTest, BlankValuesDisableSaveAndValuesAreSavedAsTyped) {
    AISortRulesView& sheet = openRules();
    // With no rules there is nothing blank, so saving is possible at once. Adding a rule turns it
    // off, since a new rule starts empty.
    EXPECT_TRUE(sheet.saveButton()->isEnabled());
    QTest::mouseClick(sheet.addButton(), Qt::LeftButton);
    EXPECT_FALSE(sheet.saveButton()->isEnabled());
    QLineEdit* text = boxes(sheet)[0]->findChild<QLineEdit*>("ruleText");
    EXPECT_EQ(text->placeholderText(), "e.g. invoice");
    // The same field pointer is used for all the typing, so a keystroke must not rebuild the rule
    // box.
    QTest::keyClicks(text, "   ");
    EXPECT_FALSE(sheet.saveButton()->isEnabled());
    QTest::keyClicks(text, "tax ");
    EXPECT_TRUE(sheet.saveButton()->isEnabled());
    // Return in the field presses Save Rules.
    QTest::keyClick(text, Qt::Key_Return);
    EXPECT_EQ(shown<AISortRulesView>(), nullptr);
    EXPECT_FALSE(board().showAISortRules.get());
    ASSERT_EQ(stored().rules.size(), 1u);
    // Blank space counts only for deciding whether the rule can be saved. The value is stored
    // exactly as typed, with three spaces before and one after.
    EXPECT_EQ(stored().rules[0].value, "   tax ");
    EXPECT_EQ(board().record.get().aiSorting, stored());
}

TEST_F(RulesSheetTest, ReturnWithSaveOffDoesNothing) {
    AISortRulesView& sheet = openRules();
    QTest::mouseClick(sheet.addButton(), Qt::LeftButton);
    QLineEdit* text = boxes(sheet)[0]->findChild<QLineEdit*>("ruleText");
    text->setFocus();
    QTest::keyClick(text, Qt::Key_Return);
    EXPECT_EQ(shown<AISortRulesView>(), &sheet);
    EXPECT_TRUE(stored().rules.empty());
    // Only Save Rules takes Return.
    EXPECT_FALSE(sheet.addButton()->autoDefault());
    // In a QDialog push buttons are auto-default unless told otherwise, and one with the focus
    // would then take Return in place of Save Rules.
    EXPECT_FALSE(sheet.cancelButton()->autoDefault());
    EXPECT_TRUE(sheet.saveButton()->isDefault());
}

TEST_F(RulesSheetTest, MovingAndRemovingRenumberAndDisableTheEnds) {
    store({ruleOf(AISortRule::Match::nameContains, "a"), ruleOf(AISortRule::Match::nameContains, "b"),
           ruleOf(AISortRule::Match::nameContains, "c")});
    AISortRulesView& sheet = openRules();
    // Looks the box up anew on each use, since each click below may have replaced the boxes.
    auto box = [&](int i) { return boxes(sheet)[i]; };
    EXPECT_FALSE(tool(box(0), "Move rule up")->isEnabled());
    EXPECT_TRUE(tool(box(0), "Move rule down")->isEnabled());
    EXPECT_FALSE(tool(box(2), "Move rule down")->isEnabled());
    // The order goes from a, b, c to b, a, c. Removing the first box then leaves a, c, and
    // removing the second leaves a alone, which is both first and last, so neither arrow is
    // enabled.
    QTest::mouseClick(tool(box(0), "Move rule down"), Qt::LeftButton);
    EXPECT_EQ(box(1)->findChild<QLineEdit*>("ruleText")->text(), "a");
    QTest::mouseClick(tool(box(0), "Remove rule"), Qt::LeftButton);
    EXPECT_EQ(headers(sheet), (QStringList{"Rule 1", "Rule 2"}));
    QTest::mouseClick(tool(box(1), "Remove rule"), Qt::LeftButton);
    EXPECT_FALSE(tool(box(0), "Move rule up")->isEnabled());
    EXPECT_FALSE(tool(box(0), "Move rule down")->isEnabled());
    QTest::mouseClick(tool(box(0), "Remove rule"), Qt::LeftButton);
    // The label for an empty list appears only once the last rule is gone.
    EXPECT_EQ(named<QLabel>(sheet, "noRules").size(), 1);
    EXPECT_EQ(named<QLabel>(sheet, "noRules")[0]->text(), SheetTexts::kNoRules);
    // Nothing reached the board.
    EXPECT_EQ(stored().rules.size(), 3u);
}

TEST_F(RulesSheetTest, CancelDropsTheWorkingCopy) {
    store({ruleOf(AISortRule::Match::nameContains, "keep")});
    const AISortingSettings before = board().record.get().aiSorting;
    AISortRulesView& sheet = openRules();
    // Three kinds of edit are made before cancelling: typed text, the Inbox check box and an added
    // rule. None may reach the board or the stored record.
    QTest::keyClicks(boxes(sheet)[0]->findChild<QLineEdit*>("ruleText"), "more");
    sheet.onlyInboxBox()->click();
    QTest::mouseClick(sheet.addButton(), Qt::LeftButton);
    QTest::mouseClick(sheet.cancelButton(), Qt::LeftButton);
    EXPECT_EQ(board().record.get().aiSorting, before);
    EXPECT_EQ(stored(), before);
    EXPECT_FALSE(board().showAISortRules.get());
    deliverDeletes();
    AISortRulesView& again = openRules();
    EXPECT_EQ(again.settings(), before);
    // Escape has to clear the flag just as the Cancel button does.
    QTest::keyClick(&again, Qt::Key_Escape);
    EXPECT_FALSE(board().showAISortRules.get());
}

TEST_F(RulesSheetTest, AFailingSaveKeepsTheSheetOpenWithItsCopy) {
    AISortRulesView& sheet = openRules();
    QTest::mouseClick(sheet.addButton(), Qt::LeftButton);
    QTest::keyClicks(boxes(sheet)[0]->findChild<QLineEdit*>("ruleText"), "invoice");
    // Dropping the tables makes the next write fail. It happens after the sheet has opened and
    // been filled in, so that only the save is affected.
    runSQL("DROP TABLE snapshots; DROP TABLE items; DROP TABLE boards;");
    const AISortingSettings copy = sheet.settings();
    QTest::mouseClick(sheet.saveButton(), Qt::LeftButton);
    EXPECT_EQ(shown<AISortRulesView>(), &sheet);
    // The user's edits must survive the failure, so they can try again without typing them a
    // second time.
    EXPECT_EQ(sheet.settings(), copy);
    EXPECT_TRUE(board().record.get().aiSorting.rules.empty());
    ASSERT_TRUE(board().notice.get());
    // A result of 0 from rfind with start 0 means the notice begins with this text; more may
    // follow it.
    EXPECT_EQ(board().notice.get()->rfind(std::string(BoardControllerTexts::sortingRulesFailed), 0), 0u);
}

TEST_F(RulesSheetTest, ABoardSwitchClosesItUnwritten) {
    BoardRecord other = addBoard("Other", 5);
    // Taken before the switch, because afterwards `board()` stands for the other board.
    const UUID first = board().record.get().id;
    AISortRulesView& sheet = openRules();
    // The sheet may be deleted during the switch, which would leave the `sheet` reference
    // dangling. The QPointer turns null instead and can still be asked.
    QPointer<AISortRulesView> watched(&sheet);
    QTest::mouseClick(sheet.addButton(), Qt::LeftButton);
    QTest::keyClicks(boxes(sheet)[0]->findChild<QLineEdit*>("ruleText"), "x");
    app().open(other.id);
    deliverDeletes();
    EXPECT_TRUE(!watched || !watched->isVisible());
    EXPECT_EQ(shown<AISortRulesView>(), nullptr);
    // Two checks: the half-made rule was not written to the board that was left, nor carried over
    // to the one now open.
    EXPECT_TRUE(storedRecord(first).aiSorting.rules.empty());
    EXPECT_TRUE(board().record.get().aiSorting.rules.empty());
}

TEST_F(RulesSheetTest, Geometry) {
    store({ruleOf(AISortRule::Match::nameContains, "a")});
    AISortRulesView& sheet = openRules();
    QCoreApplication::processEvents();
    EXPECT_EQ(sheet.width(), 650);
    const QMargins margins = sheet.layout()->contentsMargins();
    EXPECT_EQ(margins, QMargins(24, 24, 24, 24));
    EXPECT_EQ(sheet.layout()->spacing(), 16);
    // One rule needs less than this, so 200 is the least height of the area. The width is the
    // sheet's 650 less the margin of 24 on both sides, 602.
    EXPECT_EQ(sheet.rulesArea()->height(), 200);
    EXPECT_EQ(sheet.rulesArea()->width(), 650 - 48);
    QGroupBox* box = boxes(sheet)[0];
    EXPECT_EQ(box->layout()->contentsMargins(), QMargins(6, 6, 6, 6));
    EXPECT_EQ(box->layout()->spacing(), 10);
    // The width of 240 belongs to the widget around the picker, not to the picker itself.
    EXPECT_EQ(box->findChild<QComboBox*>("matchPicker")->parentWidget()->width(), 240);
    // Many rules: the area stops growing at 380 and scrolls.
    for (int i = 0; i < 6; ++i) QTest::mouseClick(sheet.addButton(), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(sheet.rulesArea()->height(), 380);
    EXPECT_EQ(sheet.rulesArea()->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    EXPECT_TRUE(sheet.rulesArea()->verticalScrollBar()->isVisible());
    // The sheet grows with its rules and is exactly as high as its layout asks for at this width,
    // with no spare space and nothing cut off.
    EXPECT_EQ(sheet.height(), sheet.layout()->totalHeightForWidth(650));
}

TEST_F(RulesSheetTest, Screenshots) {
    AISortRulesView& empty = openRules();
    EXPECT_GT(colourCount(shoot(empty, "rules-empty")), 12);
    // The first sheet is closed and cleared away before new settings are stored, so the second one
    // opens with them.
    QTest::mouseClick(empty.cancelButton(), Qt::LeftButton);
    deliverDeletes();
    store({ruleOf(AISortRule::Match::fileType, "image", photos.id), ruleOf(AISortRule::Match::nameContains, "invoice"),
           ruleOf(AISortRule::Match::folderContains, "/Projects/Client", UUID::random())});
    AISortRulesView& three = openRules();
    const QImage image = shoot(three, "rules-three");
    EXPECT_GT(colourCount(image), 12);
    // The third rule points at a random id that is no group on the board, so the picture also
    // covers the entry for an unavailable destination.
    auto* unavailable = boxes(three)[2]->findChild<QComboBox*>("destinationPicker");
    EXPECT_EQ(unavailable->currentText(), "Unavailable group (files stay in place)");
}

}  // namespace tesselwick::testing
