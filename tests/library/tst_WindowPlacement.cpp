/*
 * Tests WindowPlacement::place, which turns a stored window rectangle into the rectangle to show.
 * The stored rectangle is null on first start. place also takes the preferred size, the minimum
 * size, the frame margins and the screens' available areas. The rows cover centring, shrinking to
 * a small screen, moving into view, keeping a fitting window, and never going below the minimum.
 */
#include "library/WindowPlacement.h"

#include <QtTest>

// Where the main window goes: 748 by 553 wanted, at least 470 by 300, a frame of 4, 30, 4, 4.
class TestWindowPlacement : public QObject
{
    Q_OBJECT
    const QSize preferred{748, 553};
    const QSize minimum{470, 300};
    // The frame is left 4, top 30, right 4, bottom 4, and the expected rectangles exclude it.
    const QMargins frame = WindowPlacement::TypicalFrame;

private slots:
    void place_data()
    {
        QTest::addColumn<QRect>("stored");
        QTest::addColumn<QList<QRect>>("screens");
        QTest::addColumn<QRect>("placed");
        // A 1024 by 768 screen with a task bar of 40 at the bottom.
        const QRect small(0, 0, 1024, 728);
        // 1280 by 1024 at a scale factor of 2: 640 by 512 logical pixels.
        const QRect scaled(0, 0, 640, 512);
        const QRect large(0, 0, 1920, 1160);
        const QRect second(1920, 0, 1024, 768);

        // Vertically, the framed height 553 + 34 = 587 is centred in 728, giving 70, and the top
        // frame of 30 puts the window at 100.
        QTest::newRow("first start, 1024 by 768: centred, whole")
            << QRect() << QList<QRect>{small} << QRect(137, 100, 748, 553);
        // The screen is too small for 748 by 553, so the window fills it less the frame: 640 - 8 =
        // 632 by 512 - 34 = 478, at 4, 30.
        QTest::newRow("first start, scale factor 2: as large as the screen allows")
            << QRect() << QList<QRect>{scaled} << QRect(4, 30, 632, 478);
        QTest::newRow("stored on a large screen, now 1024 by 768: moved and made smaller")
            << QRect(300, 200, 1200, 900) << QList<QRect>{small} << QRect(4, 30, 1016, 694);
        // The bottom would be 400 + 500 + 4 = 904, past 728, so the top moves to 728 - 4 - 500 =
        // 224, and the size is kept.
        QTest::newRow("stored below the task bar: moved up")
            << QRect(100, 400, 700, 500) << QList<QRect>{small} << QRect(100, 224, 700, 500);
        QTest::newRow("stored and fitting: kept")
            << QRect(100, 120, 800, 600) << QList<QRect>{large} << QRect(100, 120, 800, 600);
        // Fitted into the second screen, which spans x 1920 to 2944 and y 0 to 768: x = 2944 - 4 -
        // 900 = 2040, and y = 768 - 4 - 600 = 164.
        QTest::newRow("on the second screen: fitted to that one")
            << QRect(2400, 300, 900, 600) << QList<QRect>{large, second} << QRect(2040, 164, 900, 600);
        QTest::newRow("on a screen that is gone: centred on the first")
            << QRect(-3000, 100, 700, 500) << QList<QRect>{small} << QRect(137, 100, 748, 553);
        // A screen smaller than the minimum still gets 470 by 300, placed at the frame's top left
        // so the title bar stays on the screen.
        QTest::newRow("never below the minimum; the title bar stays on the screen")
            << QRect(0, 0, 900, 700) << QList<QRect>{QRect(0, 0, 400, 250)} << QRect(4, 30, 470, 300);
    }
    void place()
    {
        QFETCH(QRect, stored);
        QFETCH(QList<QRect>, screens);
        QFETCH(QRect, placed);
        const QRect result = WindowPlacement::place(stored, preferred, minimum, frame, screens);
        QCOMPARE(result, placed);
    }
};

QTEST_GUILESS_MAIN(TestWindowPlacement)
#include "tst_WindowPlacement.moc"
