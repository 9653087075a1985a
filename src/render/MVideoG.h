#pragma once
// GPU video renderer: uploads the three planes of a YUV 4:2:0 frame as
// single-channel textures and converts to RGB in a fragment shader. Owned by
// the GUI thread.

#include "render/MVideo.h"

#include <QOpenGLFunctions>
#include <QOpenGLShaderProgram>
#include <QOpenGLWidget>

#include <memory>

class MVideoG : public QOpenGLWidget, public MVideo, protected QOpenGLFunctions
{
    Q_OBJECT
public:
    // quality is the setting vquality (the shader's float precision on OpenGL ES).
    // Made hidden and lowered to the bottom of parent's stacking order.
    MVideoG(int quality, QWidget *parent);
    ~MVideoG() override;
    QWidget *Widget() override { return this; }

    // The fragment shader's source for desktop OpenGL or OpenGL ES.
    static QString FragmentSource(bool gles, int quality);
    // Whether frame can be drawn here: planar YUV 4:2:0 with whole rows in its planes.
    static bool Drawable(const AVFrame *frame);

protected:
    void initializeGL() override;
    void paintGL() override;
    void resizeGL(int w, int h) override;

private:
    // Frees the textures and the program while their context is current; runs
    // before the context goes away (the widget moved to another window) and at deletion.
    void releaseGL();
    void uploadPlane(int unit, const quint8 *data, int lineSize, int width, int height);


    int quality;
    // The context reads rows by a line size (GL_UNPACK_ROW_LENGTH): desktop
    // OpenGL, OpenGL ES 3, or ES 2 with EXT_unpack_subimage. Otherwise padded
    // planes are repacked into packed rows before their upload.
    bool rowLength = true;
    QByteArray packed;   // rows of the plane being repacked
    GLuint textures[3] = {0, 0, 0};   // luma, blue-difference and red-difference planes
    std::unique_ptr<QOpenGLShaderProgram> program;   // made in initializeGL
};
