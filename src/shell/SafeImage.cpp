#include "shell/SafeImage.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include "shell/Logging.h"

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

bool acceptedFormat(const QByteArray &format)
{
    return format == "png" || format == "jpeg" || format == "jpg" || format == "webp" || format == "gif";
}

// The format and size the reader finds in the header are within the rules.
bool fits(QImageReader &reader)
{
    const QByteArray format = reader.format();
    const QSize size = reader.size();
    if (acceptedFormat(format) && size.isValid() && size.width() <= SafeImage::MAX_SIDE
        && size.height() <= SafeImage::MAX_SIDE && qint64(size.width()) * size.height() <= SafeImage::MAX_PIXELS)
        return true;
    qCWarning(lcImage) << "picture refused: format" << format << "size" << size;
    return false;
}

// Reads at most limit + 1 bytes, so that a file growing under us is noticed.
bool readCapped(QFile &file, QByteArray *bytes)
{
    *bytes = file.read(SafeImage::MAX_BYTES + 1);
    return bytes->size() <= SafeImage::MAX_BYTES;
}
} // namespace

bool SafeImage::readFile(const QString &path, QByteArray *bytes)
{
    bytes->clear();
#ifdef Q_OS_UNIX
    // Checked on the opened descriptor: a FIFO opened without O_NONBLOCK would
    // wait for a writer, and the name may change between a check and the open.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > MAX_BYTES) {
        ::close(fd);
        return false;
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
#else
    const QFileInfo info(path);
    if (info.isSymLink() || !info.isFile() || info.size() > MAX_BYTES)
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
#endif
    if (!readCapped(file, bytes)) {
        bytes->clear();
        return false;
    }
    return true;
}

bool SafeImage::acceptable(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return fits(reader);
}

QImage SafeImage::decode(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return fits(reader) ? reader.read() : QImage();
}

QImage SafeImage::load(const QString &path)
{
    QByteArray bytes;
    return readFile(path, &bytes) ? decode(bytes) : QImage();
}
