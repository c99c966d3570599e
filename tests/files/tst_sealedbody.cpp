/*
 * Tests SealedBody::write and read through in-memory buffers. Contents from zero bytes to several
 * chunks must round trip. A wrong key, other associated data, dropped, reordered or overlong
 * chunks, or empty input must each be refused without touching the output array.
 */
#include "SealedBody.h"
#include "TestRegistry.h"

#include <QBuffer>
#include <QTest>
#include <QtEndian>

// The sealed body on its own, with contents of several chunks.
class SealedBodyTest : public QObject
{
    Q_OBJECT

    static QByteArray seal(const QByteArray &plain, const QByteArray &associated = "records")
    {
        QByteArray out;
        QBuffer device(&out);
        device.open(QIODevice::WriteOnly);
        // An empty result marks a failed write, which roundTrips checks first.
        if (!SealedBody::write(plain, device, "key", associated))
            return {};
        return out;
    }

    // sealed is taken by value because QBuffer needs a non-const QByteArray.
    static SealedBody::OpenResult open(QByteArray sealed, QByteArray &plain, const QByteArray &key = "key",
                                       const QByteArray &associated = "records")
    {
        QBuffer device(&sealed);
        device.open(QIODevice::ReadOnly);
        return SealedBody::read(device, key, associated, plain);
    }

    // Where each chunk's length field starts.
    static QList<qsizetype> chunkStarts(const QByteArray &sealed)
    {
        QList<qsizetype> starts;
        // The first length field sits at byte 64. Each chunk is a 4-byte little-endian length
        // followed by that many bytes. The walk stops when fewer than 4 bytes remain.
        for (qsizetype at = 16 + 4 + 4 + 16 + 24; at + 4 <= sealed.size();
             at += 4 + qFromLittleEndian<quint32>(sealed.constData() + at))
            starts << at;
        return starts;
    }

private slots:
    void roundTrips_data()
    {
        QTest::addColumn<int>("size");
        QTest::newRow("nothing") << 0;
        QTest::newRow("one byte") << 1;
        QTest::newRow("one whole chunk") << SealedBody::ChunkBytes;
        QTest::newRow("three chunks and a bit") << 3 * SealedBody::ChunkBytes + 7;
    }

    void roundTrips()
    {
        QFETCH(int, size);
        QByteArray plain(size, '\0');
        for (int i = 0; i < size; ++i)
            plain[i] = char(i * 7);
        const QByteArray sealed = seal(plain);
        QVERIFY(!sealed.isEmpty());
        // Below 16 bytes, including the empty plain text that every array contains, this check
        // would prove nothing.
        QVERIFY(size < 16 || !sealed.contains(plain.left(16)));
        QByteArray back = "untouched";
        QCOMPARE(open(sealed, back), SealedBody::OpenResult::Ok);
        QCOMPARE(back, plain);
        QVERIFY(seal(plain) != sealed); // a fresh salt and stream every time
    }

    void refusesAnythingElse()
    {
        const QByteArray plain(3 * SealedBody::ChunkBytes, 'p');
        const QByteArray sealed = seal(plain);
        const QList<qsizetype> starts = chunkStarts(sealed);
        QCOMPARE(starts.size(), 3); // the third, full, is the last

        QByteArray out = "untouched";
        QCOMPARE(open(sealed, out, "other key"), SealedBody::OpenResult::WrongKey);
        QCOMPARE(open(sealed, out, "key", "other records"), SealedBody::OpenResult::Damaged);
        // Cutting exactly at a chunk boundary leaves every kept chunk whole, so the read must
        // notice that trailing chunks are missing.
        QCOMPARE(open(sealed.left(starts[1]), out), SealedBody::OpenResult::Damaged);
        QCOMPARE(open(sealed.left(starts[2]), out), SealedBody::OpenResult::Damaged);
        const QByteArray second = sealed.mid(starts[1], starts[2] - starts[1]);
        const QByteArray third = sealed.mid(starts[2]);
        QByteArray swapped = sealed;
        swapped.replace(starts[1], second.size() + third.size(), third + second);
        QCOMPARE(open(swapped, out, "key"), SealedBody::OpenResult::Damaged);
        QByteArray overlong = sealed;
        qToLittleEndian<quint32>(quint32(SealedBody::ChunkBytes + 1000), overlong.data() + starts[0]);
        QCOMPARE(open(overlong, out), SealedBody::OpenResult::Damaged);
        QCOMPARE(open(QByteArray(), out), SealedBody::OpenResult::Damaged);
        // None of the refused reads may have written into out.
        QCOMPARE(out, QByteArray("untouched"));
    }
};

KORVO_TEST(SealedBodyTest)
#include "tst_sealedbody.moc"
