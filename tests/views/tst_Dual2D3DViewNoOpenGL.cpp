/*
 * Runs the picture and result views where no OpenGL context can be had, and checks both what still
 * works and what is quietly skipped. main() sets up the environment before creating the
 * application, and initTestCase() ends the run if a context turns up after all. Each test then
 * builds its own view, most of them with a fresh GraphWindow passed to init3DView(), so no state
 * is carried between tests. Saving is observed through a FakeDialogProvider, which records the
 * dialog requests, and a temporary directory.
 */
#include "AOIGrid.h"
#include "FakeDialogProvider.h"
#include "ResultView.h"
#include "SceneSnapshot.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtDataVisualization/Q3DSurface>
#include <QtTest>

#include <memory>

// The graph views where Qt has no OpenGL, as on the offscreen platform, a remote
// display without GLX or some virtual machines: the program must start and its
// 2D side must work.

namespace {

const QColor grey(100, 100, 100);

// Makes the inherited m_graph readable, so that tests can check for a null graph directly.
class ProbedView : public Dual2D3DView
{
public:
    Q3DSurface* graph() const { return m_graph; }
};

class ProbedResultView : public ResultView
{
public:
    Q3DSurface* graph() const { return m_graph; }
};

// The window is declared first because the other members are built with it as parent. It owns
// them, so nothing here deletes them. Tests declare the form before the view, so the view is
// destroyed while these widgets still exist.
struct GraphWindow
{
    QWidget window;
    QVBoxLayout* layout = new QVBoxLayout(&window);
    QComboBox* cameraCombo = new QComboBox(&window);
    QPushButton* saveButton = new QPushButton(&window);
};

// The default deleter for an array would release only the outer array of row pointers, so the grid
// goes back through freeGrid().
struct GridDeleter
{
    void operator()(double** grid) const { freeGrid(grid); }
};
using GridHolder = std::unique_ptr<double*[], GridDeleter>;

} // namespace

class tst_Dual2D3DViewNoOpenGL : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void viewsAreBuiltWithoutGraph();
    void labelTakesThePlaceOfTheGraph();
    void secondInitAddsNothing();
    void cameraEntriesStillWork();
    void dataAndCameraDoNothing();
    void graphSaveAsksNothing();
    void pictureStillShownAndSaved();
    void resultPictureStillSavedWithOverlay();
};

void tst_Dual2D3DViewNoOpenGL::initTestCase()
{
    Q3DSurface probe;
    // A failure in initTestCase() makes Qt Test skip all the test functions, so none can pass by
    // using a real graph.
    QVERIFY2(!probe.hasContext(), "this platform has OpenGL: the test would not test its absence");
}

void tst_Dual2D3DViewNoOpenGL::viewsAreBuiltWithoutGraph()
{
    // Each of these used to crash while giving its graph the series.
    ProbedView view;
    ProbedResultView result;

    QVERIFY(!view.graph());
    QVERIFY(!result.graph());
}

void tst_Dual2D3DViewNoOpenGL::labelTakesThePlaceOfTheGraph()
{
    GraphWindow form;
    ProbedView view;

    view.init3DView(&form.window, form.layout, form.cameraCombo, form.saveButton);

    // QCOMPARE leaves the function on failure, so itemAt(0) below is not dereferenced on an empty
    // layout.
    QCOMPARE(form.layout->count(), 1);
    auto* label = qobject_cast<QLabel*>(form.layout->itemAt(0)->widget());
    QVERIFY(label);
    QCOMPARE(label->text(), QStringLiteral("3D view not available: no OpenGL"));
    QCOMPARE(label->parentWidget(), &form.window);
}

void tst_Dual2D3DViewNoOpenGL::secondInitAddsNothing()
{
    GraphWindow form;
    ProbedView view;
    view.init3DView(&form.window, form.layout, form.cameraCombo, form.saveButton);

    view.init3DView(&form.window, form.layout, form.cameraCombo, form.saveButton);

    // If the second call repeated the setup, these would be 2 and 14.
    QCOMPARE(form.layout->count(), 1);
    QCOMPARE(form.cameraCombo->count(), 7);
}

// The form looks the same with or without OpenGL; choosing a camera only has no graph to move.
void tst_Dual2D3DViewNoOpenGL::cameraEntriesStillWork()
{
    GraphWindow form;
    ProbedView view;
    view.init3DView(&form.window, form.layout, form.cameraCombo, form.saveButton);

    QCOMPARE(form.cameraCombo->count(), 7);
    QCOMPARE(form.cameraCombo->itemText(0), QStringLiteral("Camera Front"));
    QCOMPARE(form.cameraCombo->currentIndex(), 6);
    // The signal is emitted by hand because setCurrentIndex() does not emit activated(). There is
    // nothing to compare: the loop passes if every entry is handled without a crash.
    for (int index = 0; index < 7; ++index)
        emit form.cameraCombo->activated(index);
}

void tst_Dual2D3DViewNoOpenGL::dataAndCameraDoNothing()
{
    GridHolder grid(allocateAOIGrid(0.5));
    ProbedView view;

    view.set3DData(grid.get(), 50, 50, 0.0, 1.0, true, 0.25, 0.75);
    // A null grid must be as harmless as the real one above.
    view.set3DData(nullptr, 50, 50, 0.0, 255.0, false, 0, 0);
    view.setCameraView(0);
    view.setCameraView(6);

    QVERIFY(!view.graph());
}

void tst_Dual2D3DViewNoOpenGL::graphSaveAsksNothing()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    FakeDialogProvider dialogs(dir.filePath("graph.png"));
    GraphWindow form;
    ProbedView view;
    view.init3DView(&form.window, form.layout, form.cameraCombo, form.saveButton);

    // Saving is tried both by direct call and through the button given to init3DView().
    view.save3DImage();
    form.saveButton->click();

    QVERIFY(dialogs.requests().isEmpty());
    QVERIFY(QDir(dir.path()).isEmpty());
}

void tst_Dual2D3DViewNoOpenGL::pictureStillShownAndSaved()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString name = dir.filePath("picture.png");
    FakeDialogProvider dialogs(name);
    GraphWindow form;
    ProbedView view;
    view.init3DView(&form.window, form.layout, form.cameraCombo, form.saveButton);
    view.setImage(filledImage(30, 20, grey));
    view.scaleImage(2.0);

    view.save2DImage();

    // Scaling 30 x 20 by 2.0 gives 60 x 40. The file must have that scaled size too, and (30, 20)
    // is its centre.
    QCOMPARE(view.image().size(), QSize(60, 40));
    QCOMPARE(dialogs.requests().size(), 1);
    QCOMPARE(dialogs.requests().first().caption, QStringLiteral("Save image"));
    const QImage saved(name);
    QCOMPARE(saved.size(), QSize(60, 40));
    QCOMPARE(saved.pixelColor(30, 20), grey);
}

void tst_Dual2D3DViewNoOpenGL::resultPictureStillSavedWithOverlay()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString name = dir.filePath("result.png");
    FakeDialogProvider dialogs(name);
    // init3DView() is not called here: saving the picture must not depend on it.
    ProbedResultView view;
    view.setImage(filledImage(20, 20, grey));
    view.setOverlayImage(filledImage(20, 20, QColor(255, 0, 0), QImage::Format_ARGB32));

    view.save2DImage();

    // Red at half opacity over grey 100: 177.5 and 50, rounded either way.
    const QColor pixel = QImage(name).pixelColor(10, 10);
    // Accepts red 177 to 179 and green 49 to 51. Without the overlay red would stay at 100, and an
    // opaque overlay would give 255. Blue is only printed.
    QVERIFY2(qAbs(pixel.red() - 178) <= 1 && qAbs(pixel.green() - 50) <= 1,
             qPrintable(QStringLiteral("(%1, %2, %3)").arg(pixel.red()).arg(pixel.green()).arg(pixel.blue())));
}

int main(int argc, char** argv)
{
    // With an X display at hand even the offscreen platform would find GLX;
    // this test is about its absence.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_QPA_OFFSCREEN_NO_GLX", "1");
    // The platform plugin is loaded in this constructor, so both variables must be set before it.
    QApplication app(argc, argv);
    tst_Dual2D3DViewNoOpenGL test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_Dual2D3DViewNoOpenGL.moc"
