/*
 * Draws planar 4:2:0 frames with OpenGL, leaving the colour conversion and scaling to the graphics
 * processor. Qt calls initializeGL before the first resizeGL and paintGL, with the context
 * current. Each paint of a drawable frame uploads its three planes as one-byte textures, which the
 * fragment shader combines into RGB over a full-viewport quad. The program pointer also tells
 * whether the GL objects exist, and releaseGL clears it before the context goes away.
 */
#include "render/MVideoG.h"

#include <QOpenGLContext>

extern "C" {
#include <libavutil/common.h>
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
#include <libavutil/pixfmt.h>
}

#ifndef GL_UNPACK_ROW_LENGTH
#define GL_UNPACK_ROW_LENGTH 0x0CF2   // OpenGL ES 3 / EXT_unpack_subimage
#endif

namespace {
const char *const VERTEX_SHADER =
    "attribute vec4 vIn;attribute vec2 tIn;varying vec2 tOut;"
    "void main(void) {gl_Position = vIn;tOut = tIn;}";
const char *const FRAGMENT_SHADER =
    "%1varying vec2 tOut;uniform sampler2D tY;uniform sampler2D tU;uniform sampler2D tV;"
    "void main(void) {vec3 yuv; vec3 rgb;"
    "yuv.x\t=\ttexture2D(tY,\ttOut).r\t-\t0.07;"
    "yuv.y\t=\ttexture2D(tU,\ttOut).r\t-\t0.5;"
    "yuv.z\t=\ttexture2D(tV,\ttOut).r\t-\t0.5;"
    "rgb\t=\tmat3(1.2,\t1.2,\t1.2,\t0,\t-0.40,\t2.00,\t1.6,\t-0.80,\t0)\t*\tyuv;"
    "gl_FragColor\t=\tvec4(rgb,\t1);"
    "}";
// The quad covering the viewport, as a triangle strip.
const GLfloat QUAD[] = {-1, -1, 1, -1, -1, 1, 1, 1};
// Texture coordinates of the quad's corners: rows run top to bottom.
const GLfloat TEXTURE_COORDS[] = {0, 1, 1, 1, 0, 0, 1, 0};
enum Attribute { VERTEX_IN = 0, TEXTURE_IN = 1 };
} // namespace

MVideoG::MVideoG(int quality, QWidget *parent)
    : QOpenGLWidget(parent), quality(quality)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    hide();
    lower();
}

MVideoG::~MVideoG()
{
    // Done here because the textures and the program need a living context and this object's own
    // members.
    releaseGL();
    // The context is destroyed by the base class, after this part of the
    // object is gone: its aboutToBeDestroyed must no longer reach releaseGL.
    if (QOpenGLContext *c = context())
        disconnect(c, nullptr, this, nullptr);
}

void MVideoG::releaseGL()
{
    // Nothing to free if initializeGL never ran or the release has already happened.
    if (!program)
        return;
    // Outside the paint callbacks the context may not be current, and the deletions act on the
    // current one.
    makeCurrent();
    glDeleteTextures(3, textures);
    std::fill(std::begin(textures), std::end(textures), 0);
    program.reset();
    doneCurrent();
}

QString MVideoG::FragmentSource(bool gles, int quality)
{
    QString precision;
    if (gles) {
        const char *p = quality == 3 ? "lowp" : quality == 2 ? "mediump" : "highp";
        precision = QString("precision %1 float;").arg(p);
    }
    return QString(FRAGMENT_SHADER).arg(precision);
}

bool MVideoG::Drawable(const AVFrame *frame)
{
    if (!frame || frame->width <= 0 || frame->height <= 0)
        return false;
    if (frame->format != AV_PIX_FMT_YUV420P && frame->format != AV_PIX_FMT_YUVJ420P)
        return false;
    // Chroma is half as wide, rounded up: a width of 5 needs 3 bytes. The line size tests also
    // turn away negative strides.
    const int chromaWidth = AV_CEIL_RSHIFT(frame->width, 1);
    return frame->data[0] && frame->data[1] && frame->data[2]
           && frame->linesize[0] >= frame->width && frame->linesize[1] >= chromaWidth
           && frame->linesize[2] >= chromaWidth;
}

void MVideoG::initializeGL()
{
    initializeOpenGLFunctions();
    // Qt can give the widget a new context, for instance when it moves to another window; the old
    // objects are then released and initializeGL runs again.
    connect(context(), &QOpenGLContext::aboutToBeDestroyed, this, &MVideoG::releaseGL,
            Qt::UniqueConnection);
    glEnable(GL_DEPTH_TEST);

    // Compilation and link problems go unreported: the renderer then shows nothing.
    const bool gles = context()->isOpenGLES();
    // Plain OpenGL ES 2 cannot skip the padding at the end of rows; uploadPlane then packs them
    // itself.
    rowLength = !gles || context()->format().majorVersion() >= 3
                || context()->hasExtension(QByteArrayLiteral("GL_EXT_unpack_subimage"));
    program = std::make_unique<QOpenGLShaderProgram>();
    program->addShaderFromSourceCode(QOpenGLShader::Vertex, VERTEX_SHADER);
    program->addShaderFromSourceCode(QOpenGLShader::Fragment, FragmentSource(gles, quality));
    // Locations take effect at link time, so both must be bound before link.
    program->bindAttributeLocation("vIn", VERTEX_IN);
    program->bindAttributeLocation("tIn", TEXTURE_IN);
    program->link();
    program->bind();

    // With no buffer bound, GL keeps these pointers and reads them at draw time, so the arrays
    // must outlive the renderer.
    glVertexAttribPointer(VERTEX_IN, 2, GL_FLOAT, GL_FALSE, 0, QUAD);
    glEnableVertexAttribArray(VERTEX_IN);
    glVertexAttribPointer(TEXTURE_IN, 2, GL_FLOAT, GL_FALSE, 0, TEXTURE_COORDS);
    glEnableVertexAttribArray(TEXTURE_IN);

    glGenTextures(3, textures);
    // Plane, texture and unit share one number; the samplers below rely on it.
    for (int unit = 0; unit < 3; ++unit) {
        glActiveTexture(GL_TEXTURE0 + unit);
        glBindTexture(GL_TEXTURE_2D, textures[unit]);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    program->setUniformValue("tY", 0);
    program->setUniformValue("tU", 1);
    program->setUniformValue("tV", 2);
    glClearColor(0, 0, 0, 0);
}

void MVideoG::uploadPlane(int unit, const quint8 *data, int lineSize, int width, int height)
{
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, textures[unit]);
    // For a width of 854 and a line size of 896, GL skips 42 bytes per row, or the rows are copied
    // together first. Equal values need neither.
    if (rowLength) {
        glPixelStorei(GL_UNPACK_ROW_LENGTH, lineSize);
    } else if (lineSize != width) {
        packed.resize(width * height);
        av_image_copy_plane(reinterpret_cast<uint8_t *>(packed.data()), width, data, lineSize, width, height);
        data = reinterpret_cast<const quint8 *>(packed.constData());
    }
    // GL copies the data during the call, so packed can be reused for the next plane. Luminance
    // puts the byte in the red channel the shader reads.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE, width, height, 0, GL_LUMINANCE,
                 GL_UNSIGNED_BYTE, data);
}

void MVideoG::paintGL()
{
    // Depth must be cleared too: with the depth test on, a quad at the same depth as the last one
    // would be rejected.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (!program || !Drawable(frame)) {
        glClearColor(0, 0, 0, 1);
        return;
    }
    // Rows of one byte need no padding beyond the line size.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const int chromaWidth = AV_CEIL_RSHIFT(frame->width, 1);
    const int chromaHeight = AV_CEIL_RSHIFT(frame->height, 1);
    uploadPlane(0, frame->data[0], frame->linesize[0], frame->width, frame->height);
    uploadPlane(1, frame->data[1], frame->linesize[1], chromaWidth, chromaHeight);
    uploadPlane(2, frame->data[2], frame->linesize[2], chromaWidth, chromaHeight);
    // This setting belongs to the context and would distort later uploads of another width.
    if (rowLength)
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    program->bind();
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    // Not reached for a frame that cannot be drawn, which therefore counts as replaced when the
    // next one comes.
    MarkDrawn();
}

void MVideoG::resizeGL(int w, int h)
{
    const qreal ratio = devicePixelRatioF();
    // Qt passes logical sizes while the viewport takes device pixels: 400 at ratio 1.5 becomes
    // 600.
    glViewport(0, 0, qRound(w * ratio), qMax(1, qRound(h * ratio)));
}
