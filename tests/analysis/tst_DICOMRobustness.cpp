#include <QtTest>

#include "DICOMUtil.h"

#include <QMutex>
#include <QThread>

#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <utility>
#include <stdexcept>
#include <vector>

// Damaged copies of real DICOM files, cut short at many lengths or with one byte
// changed: reading each gives an image or a std::runtime_error naming the file,
// never a crash (GDCM aborts on some of them, inside the decoder process).
//
// The sweep is thousands of decoder processes. CORVANE_SWEEP_PART=k/n runs every
// n-th damaged copy of each file, starting with the k-th, so that the CTest entries
// of one test function share its work; unset, a run covers the whole sweep.

namespace {

struct SweepPart
{
    qsizetype index = 0; // 0-based
    qsizetype count = 1;
};

SweepPart sweepPart()
{
    const QByteArray text = qgetenv("CORVANE_SWEEP_PART");
    if (text.isEmpty())
        return {};
    const QList<QByteArray> fields = text.split('/');
    bool okIndex = false, okCount = false;
    const qsizetype index = fields.value(0).toLongLong(&okIndex);
    const qsizetype count = fields.size() == 2 ? fields.value(1).toLongLong(&okCount) : 0;
    if (!okIndex || !okCount || count < 1 || index < 1 || index > count)
        qFatal("CORVANE_SWEEP_PART must read k/n with 1 <= k <= n, not %s", text.constData());
    return {index - 1, count};
}

// This run's share of a sweep's cases.
template <typename T>
std::vector<T> partOf(const std::vector<T>& all)
{
    const SweepPart part = sweepPart();
    std::vector<T> share;
    for (qsizetype i = part.index; i < qsizetype(all.size()); i += part.count)
        share.push_back(all[std::size_t(i)]);
    return share;
}

QString pydicomFile(const QString& name)
{
    return QStringLiteral(CORVANE_PYDICOM_FILES "/") + name;
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// Where the first frame's pixels end in an uncompressed file, found from the bytes
// themselves: the last Pixel Data tag, with "OW" after it in explicit VR, then its
// 32-bit length, then the samples. Returns -1 for encapsulated pixel data.
qsizetype firstFrameEnd(const QByteArray& bytes, qsizetype frameBytes)
{
    const QByteArray littleTag("\xe0\x7f\x10\x00", 4);
    const QByteArray bigTag("\x7f\xe0\x00\x10", 4);
    qsizetype at = bytes.lastIndexOf(littleTag);
    if (at < 0)
        at = bytes.lastIndexOf(bigTag);
    if (at < 0)
        return -1;
    const bool explicitVR = bytes.mid(at + 4, 2) == "OW" || bytes.mid(at + 4, 2) == "OB";
    const qsizetype valueAt = at + (explicitVR ? 12 : 8);
    const QByteArray length = bytes.mid(valueAt - 4, 4);
    if (length == QByteArray("\xff\xff\xff\xff", 4))
        return -1;
    return valueAt + frameBytes;
}

struct Outcome
{
    int images = 0;
    int errors = 0;
    QStringList faults;
};

// Reads every damaged copy, several decoder processes at a time, each worker
// through a file of its own. `check` sees the length or position of the damage
// and the image (null after an error) and returns a fault text or "".
Outcome readDamaged(const QString& dir, int count, const std::function<QByteArray(int)>& damaged,
                    const std::function<QString(int, const QImage&, bool)>& check)
{
    Outcome outcome;
    QMutex mutex;
    std::atomic<int> next{0};
    const int workers = qBound(1, QThread::idealThreadCount(), 8);
    std::vector<std::unique_ptr<QThread>> threads;
    for (int w = 0; w < workers; ++w) {
        const QString file = QStringLiteral("%1/damaged%2.dcm").arg(dir).arg(w);
        threads.emplace_back(QThread::create([&, file]() {
            DICOMUtil util;
            for (int i = next++; i < count; i = next++) {
                {
                    QFile out(file);
                    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
                        qFatal("cannot write a damaged copy");
                    out.write(damaged(i));
                }
                QImage image;
                bool failed = false;
                QString fault;
                try {
                    image = util.readImage(file);
                    if (image.isNull() || image.format() != QImage::Format_Grayscale8)
                        fault = QStringLiteral("case %1: a null or non-grey image").arg(i);
                } catch (const std::runtime_error& error) {
                    failed = true;
                    const QString text = QString::fromStdString(error.what());
                    if (!text.contains(file))
                        fault = QStringLiteral("case %1: error without the file name: %2").arg(i).arg(text);
                    // An abort inside GDCM is expected; a decoder that exits with an
                    // error code of its own has hit a fault (a sanitizer report).
                    if (text.contains(QLatin1String("decoder failed")))
                        fault = QStringLiteral("case %1: %2").arg(i).arg(text);
                } catch (...) {
                    fault = QStringLiteral("case %1: an exception that is no std::runtime_error").arg(i);
                }
                if (fault.isEmpty())
                    fault = check(i, image, failed);
                const QMutexLocker lock(&mutex);
                ++(failed ? outcome.errors : outcome.images);
                if (!fault.isEmpty())
                    outcome.faults.append(fault);
            }
        }));
        threads.back()->start();
    }
    for (auto& thread : threads)
        thread->wait();
    return outcome;
}

} // namespace

class TestDICOMRobustness : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY2(QFileInfo::exists(pydicomFile("MR_small.dcm")),
                 "the pydicom test files are missing: the fetch_pydicom_samples test fetches them");
    }

    void files_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("frameBytes");
        QTest::addColumn<bool>("uncompressed");
        QTest::newRow("MR explicit little endian") << "MR_small.dcm" << 64 * 64 * 2 << true;
        QTest::newRow("MR implicit little endian") << "MR_small_implicit.dcm" << 64 * 64 * 2 << true;
        QTest::newRow("MR explicit big endian") << "MR_small_bigendian.dcm" << 64 * 64 * 2 << true;
        QTest::newRow("MR RLE") << "MR_small_RLE.dcm" << 64 * 64 * 2 << false;
        QTest::newRow("MR JPEG-LS") << "MR_small_jpeg_ls_lossless.dcm" << 64 * 64 * 2 << false;
        QTest::newRow("MR JPEG 2000") << "MR_small_jp2klossless.dcm" << 64 * 64 * 2 << false;
        QTest::newRow("colour RLE, 16 bits") << "SC_rgb_rle_16bit.dcm" << 100 * 100 * 6 << false;
        QTest::newRow("CT explicit little endian") << "CT_small.dcm" << 128 * 128 * 2 << true;
    }

    // Every length up to 256 bytes (preamble, meta header, first elements), then
    // every 41st. An uncompressed file cut inside its first frame must fail, never
    // come back partly black; one cut after it is the intact image or an error.
    void truncations_data() { files_data(); }

    void truncations()
    {
        QFETCH(QString, name);
        QFETCH(int, frameBytes);
        QFETCH(bool, uncompressed);
        const QByteArray bytes = readAll(pydicomFile(name));
        QVERIFY(!bytes.isEmpty());
        const QImage intact = DICOMUtil().readImage(pydicomFile(name));
        const qsizetype frameEnd = uncompressed ? firstFrameEnd(bytes, frameBytes) : -1;
        QVERIFY(!uncompressed || (frameEnd > 0 && frameEnd <= bytes.size()));

        std::vector<qsizetype> allLengths;
        for (qsizetype n = 0; n < bytes.size(); n += n < 256 ? 1 : 41)
            allLengths.push_back(n);
        allLengths.push_back(bytes.size() - 1);
        const std::vector<qsizetype> lengths = partOf(allLengths);

        const Outcome outcome = readDamaged(
            m_dir.path(), int(lengths.size()), [&](int i) { return bytes.left(lengths[std::size_t(i)]); },
            [&](int i, const QImage& image, bool failed) {
                const qsizetype n = lengths[std::size_t(i)];
                if (frameEnd > 0 && n < frameEnd && !failed)
                    return QStringLiteral("cut at %1, inside the first frame, gave an image").arg(n);
                if (frameEnd > 0 && n >= frameEnd && !failed && image != intact)
                    return QStringLiteral("cut at %1, after the first frame, changed the image").arg(n);
                return QString();
            });
        qInfo("%s: %zu truncations, %d images, %d errors", qPrintable(name), lengths.size(), outcome.images,
              outcome.errors);
        QVERIFY2(outcome.faults.isEmpty(), qPrintable(outcome.faults.join('\n')));
        QVERIFY(outcome.errors > 0);
    }

    // One byte changed at every 23rd position: to 0x00, to 0xff or with its top bit
    // flipped, in turn.
    void corruptions_data() { files_data(); }

    void corruptions()
    {
        QFETCH(QString, name);
        const QByteArray bytes = readAll(pydicomFile(name));
        QVERIFY(!bytes.isEmpty());
        // The change goes with the position, so that the parts of a sweep add up to
        // the whole of it.
        std::vector<std::pair<qsizetype, char>> allChanges;
        for (qsizetype at = 0; at < bytes.size(); at += 23) {
            const char changed[3] = {'\0', '\xff', char(bytes[at] ^ 0x80)};
            allChanges.emplace_back(at, changed[allChanges.size() % 3]);
        }
        const std::vector<std::pair<qsizetype, char>> changes = partOf(allChanges);

        const Outcome outcome = readDamaged(
            m_dir.path(), int(changes.size()),
            [&](int i) {
                QByteArray copy = bytes;
                const auto [at, changed] = changes[std::size_t(i)];
                copy[at] = changed;
                return copy;
            },
            [](int, const QImage&, bool) { return QString(); });
        qInfo("%s: %zu corruptions, %d images, %d errors", qPrintable(name), changes.size(), outcome.images,
              outcome.errors);
        QVERIFY2(outcome.faults.isEmpty(), qPrintable(outcome.faults.join('\n')));
    }
};

QTEST_GUILESS_MAIN(TestDICOMRobustness)
#include "tst_DICOMRobustness.moc"
