/*
 * Checks looksMojibake against a table of strings in which each numbered group probes one rule:
 * the replacement character, C1 controls, U+00C4 and U+00C6 on their own, and the pairs or triples
 * of Latin-1 characters that UTF-8 bytes turn into when read one per character. Each rule is
 * tested at its edges, with neighbouring code points just outside it and a leading character left
 * at the end with nothing after it. The program's own texts must then pass, and their damaged
 * forms must be caught. detects_data builds the rows and Qt Test runs detects once for each of
 * them.
 */
#include "review/mojibake.h"

#include <QtTest>

class TestMojibake : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void detects_data();
    void detects();
};

void TestMojibake::detects_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("expected");

    // Trivial lengths.
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("one char, plain") << QStringLiteral("a") << false;
    QTest::newRow("one char, C1 control") << QStringLiteral("\u0085") << true;
    QTest::newRow("one char, A umlaut") << QStringLiteral("\u00C4") << true;
    // U+00C3 and U+00E1 only count as the first character of a pair, so on their own they pass,
    // while U+0085 and U+00C4 are caught even as a single character.
    QTest::newRow("one char, A tilde needs a follower") << QStringLiteral("\u00C3") << false;
    QTest::newRow("one char, a acute needs a follower") << QStringLiteral("\u00E1") << false;

    // 1: the replacement character, and its neighbours.
    QTest::newRow("1 U+FFFD") << QStringLiteral("ab\uFFFDcd") << true;
    // The characters on either side of U+FFFD are not flagged, so rule 1 matches that one code
    // point exactly.
    QTest::newRow("1 U+FFFC") << QStringLiteral("ab\uFFFCcd") << false;
    QTest::newRow("1 U+FFFE") << QStringLiteral("ab\uFFFEcd") << false;

    // 2: C1 controls U+0080..U+009F.
    QTest::newRow("2 U+007F below") << QStringLiteral("x\u007Fy") << false;
    // Both ends of U+0080..U+009F are included, and U+007F and U+00A0 just outside them are not.
    QTest::newRow("2 U+0080 low end") << QStringLiteral("x\u0080y") << true;
    QTest::newRow("2 U+009F high end") << QStringLiteral("x\u009Fy") << true;
    QTest::newRow("2 U+00A0 above") << QStringLiteral("x\u00A0y") << false;

    // 3 and 4: U+00C4 and U+00C6 wherever they stand.
    QTest::newRow("3 U+00C3 alone") << QStringLiteral("x\u00C3 y") << false;
    QTest::newRow("3 U+00C4") << QStringLiteral("x\u00C4y") << true;
    // U+00C5, which lies between the two flagged characters, passes, so rule 3 and rule 4 are two
    // single code points and not a range.
    QTest::newRow("3 U+00C5") << QStringLiteral("x\u00C5y") << false;
    QTest::newRow("4 U+00C6") << QStringLiteral("x\u00C6y") << true;
    QTest::newRow("4 U+00C7") << QStringLiteral("x\u00C7y") << false;
    QTest::newRow("3 German word") << QStringLiteral("Ärger") << true;
    QTest::newRow("4 Danish word") << QStringLiteral("Æbletræ") << true;
    // Only the upper-case U+00C4 is flagged; the lower-case U+00E4 is ordinary text.
    QTest::newRow("lower-case a umlaut is fine") << QStringLiteral("Mädchen") << false;

    // 5: U+00E1 followed by U+00BA or U+00BB.
    QTest::newRow("5 E1 B9") << QStringLiteral("\u00E1\u00B9") << false;
    // The follower must be exactly U+00BA or U+00BB, and the lead exactly U+00E1.
    QTest::newRow("5 E1 BA") << QStringLiteral("\u00E1\u00BA") << true;
    QTest::newRow("5 E1 BB") << QStringLiteral("\u00E1\u00BB") << true;
    QTest::newRow("5 E1 BC") << QStringLiteral("\u00E1\u00BC") << false;
    QTest::newRow("5 E0 BA") << QStringLiteral("\u00E0\u00BA") << false;
    QTest::newRow("5 E2 BB") << QStringLiteral("\u00E2\u00BB") << false;
    // Order matters: the follower standing before U+00E1 does not match, and U+00E1 at the end of
    // the text has nothing to pair with.
    QTest::newRow("5 E1 at the end") << QStringLiteral("\u00BA\u00E1") << false;

    // 6: U+00C2 followed by U+00A0..U+00BF.
    QTest::newRow("6 C2 9F (a C1 control itself)") << QStringLiteral("\u00C2\u009F") << true;
    QTest::newRow("6 C2 7F") << QStringLiteral("\u00C2\u007F") << false;
    QTest::newRow("6 C2 A0") << QStringLiteral("\u00C2\u00A0") << true;
    QTest::newRow("6 C2 BF") << QStringLiteral("\u00C2\u00BF") << true;
    QTest::newRow("6 C2 C0") << QStringLiteral("\u00C2\u00C0") << false;
    QTest::newRow("6 C1 A0") << QStringLiteral("\u00C1\u00A0") << false;
    QTest::newRow("6 C2 at the end") << QStringLiteral("\u00A0\u00C2") << false;

    // 7: U+00E2 followed by the euro sign.
    QTest::newRow("7 E2 20AB") << QStringLiteral("\u00E2\u20AB") << false;
    // Only U+20AC right after U+00E2 matches; the code points next to either of them in the pair
    // do not.
    QTest::newRow("7 E2 20AC") << QStringLiteral("\u00E2\u20AC") << true;
    QTest::newRow("7 E2 20AD") << QStringLiteral("\u00E2\u20AD") << false;
    QTest::newRow("7 E1 20AC") << QStringLiteral("\u00E1\u20AC") << false;
    QTest::newRow("7 E3 20AC") << QStringLiteral("\u00E3\u20AC") << false;
    QTest::newRow("7 E2 at the end") << QStringLiteral("\u20AC\u00E2") << false;

    // 8: U+00C3 followed by one of four ranges.
    QTest::newRow("8 C3 7F") << QStringLiteral("\u00C3\u007F") << false;
    // After U+00C3, the followers that match fall in U+0080..U+00BF, U+00E0..U+00FF,
    // U+0152..U+0192 and U+2018..U+203A, with both ends of each range included; U+00C0..U+00DF in
    // between passes.
    QTest::newRow("8 C3 80") << QStringLiteral("\u00C3\u0080") << true;
    QTest::newRow("8 C3 A0") << QStringLiteral("\u00C3\u00A0") << true;
    QTest::newRow("8 C3 BF") << QStringLiteral("\u00C3\u00BF") << true;
    QTest::newRow("8 C3 C0") << QStringLiteral("\u00C3\u00C0") << false;
    QTest::newRow("8 C3 DF") << QStringLiteral("\u00C3\u00DF") << false;
    QTest::newRow("8 C3 E0") << QStringLiteral("\u00C3\u00E0") << true;
    QTest::newRow("8 C3 FF") << QStringLiteral("\u00C3\u00FF") << true;
    QTest::newRow("8 C3 100") << QStringLiteral("\u00C3\u0100") << false;
    QTest::newRow("8 C3 151") << QStringLiteral("\u00C3\u0151") << false;
    QTest::newRow("8 C3 152") << QStringLiteral("\u00C3\u0152") << true;
    QTest::newRow("8 C3 192") << QStringLiteral("\u00C3\u0192") << true;
    QTest::newRow("8 C3 193") << QStringLiteral("\u00C3\u0193") << false;
    QTest::newRow("8 C3 2017") << QStringLiteral("\u00C3\u2017") << false;
    QTest::newRow("8 C3 2018") << QStringLiteral("\u00C3\u2018") << true;
    QTest::newRow("8 C3 203A") << QStringLiteral("\u00C3\u203A") << true;
    QTest::newRow("8 C3 203B") << QStringLiteral("\u00C3\u203B") << false;
    QTest::newRow("8 C3 at the end") << QStringLiteral("a\u00C3") << false;

    // 9: the byte order mark read as three Latin-1 characters.
    QTest::newRow("9 EF BB BF at the start") << QStringLiteral("\u00EF\u00BB\u00BFabc") << true;
    QTest::newRow("9 EF BB BF at the very end") << QStringLiteral("abc\u00EF\u00BB\u00BF") << true;
    QTest::newRow("9 EF BB BE") << QStringLiteral("\u00EF\u00BB\u00BE") << false;
    QTest::newRow("9 EF BB C0") << QStringLiteral("\u00EF\u00BB\u00C0") << false;
    QTest::newRow("9 EF BA BF") << QStringLiteral("\u00EF\u00BA\u00BF") << false;
    QTest::newRow("9 EE BB BF") << QStringLiteral("\u00EE\u00BB\u00BF") << false;
    QTest::newRow("9 F0 BB BF") << QStringLiteral("\u00F0\u00BB\u00BF") << false;
    QTest::newRow("9 EF BB cut short") << QStringLiteral("abc\u00EF\u00BB") << false;

    // The program's own texts are clean.
    const QStringList clean = {
        QStringLiteral("Bắt Đầu"),
        QStringLiteral("Sẵn sàng kiểm tra cập nhật"),
        QStringLiteral("Chạy Lại"),
        QStringLiteral("Dừng Lại"),
        QStringLiteral("CỬA SỔ GAME LỚN"),
        QStringLiteral("CỬA SỔ GAME NHỎ"),
        QStringLiteral("Cấu Hình"),
        QStringLiteral("Hiện tại"),
        QStringLiteral("Toàn bộ"),
        QStringLiteral("Auto Train"),
        QStringLiteral("×"),
        QStringLiteral("−"),
        QStringLiteral("Velmora — Tessaly · Preview"),
        QStringLiteral("DEMO · Auto luyện công đã sẵn sàng"),
    };
    // Each clean text becomes its own row, named "clean: " followed by the text, and is expected
    // to pass.
    for (const QString &text : clean)
        QTest::newRow(qPrintable(QStringLiteral("clean: %1").arg(text))) << text << false;

    // The same texts after UTF-8 bytes were read one per character (Windows-1252).
    QTest::newRow("damaged: Bắt Đầu")
        << QStringLiteral("B\u00E1\u00BA\u00AFt \u00C4\u0090\u00E1\u00BA\u00A7u") << true;
    // The dash becomes U+00E2 U+20AC U+201D, which rule 7 catches.
    QTest::newRow("damaged: Velmora — Tessaly")
        << QStringLiteral("Velmora \u00E2\u20AC\u201D Tessaly") << true;
    // The à becomes U+00C3 U+00A0 (rule 8) and the ộ becomes U+00E1 U+00BB U+2122 (rule 5).
    QTest::newRow("damaged: Toàn bộ") << QStringLiteral("To\u00C3\u00A0n b\u00E1\u00BB\u2122") << true;
    // The middle dot becomes U+00C2 U+00B7, which lies inside rule 6's follower range.
    QTest::newRow("damaged: ·") << QStringLiteral("DEMO \u00C2\u00B7 Auto") << true;
}

void TestMojibake::detects()
{
    QFETCH(QString, text);
    QFETCH(bool, expected);
    // The result must equal the row's expectation exactly, so flagging a clean text fails the test
    // just as missing a damaged one does.
    QCOMPARE(looksMojibake(text), expected);
}

// No application object is created, so looksMojibake is run on plain strings with no Qt event
// loop.
QTEST_APPLESS_MAIN(TestMojibake)
#include "tst_mojibake.moc"
