// Compiling, linking, installing and switching GLSL programs, and how they fail.
#include <QTemporaryDir>

#include <epoxy/glx.h>

#include "ekshadergl.h"
#include "ekshadergltookit.h"
#include "enginelog.h"
#include "gldevicefixture.h"
#include "tableshader.h"
#include "testfiles.h"

using namespace EKC;

namespace {

using Names = std::array<int, 3>;
const Names kNoNames = {0, 0, 0};

// Shows the vertex shader, fragment shader and program names a program holds.
class ProbedShader : public EKShaderGL
{
public:
    Names GetNames() const { return {m_nVertexShader, m_nFragmentShader, m_nProgram}; }
};

// What the engine log gained since the watch was made.
class LogWatch
{
public:
    LogWatch() : m_mark(TestSupport::EngineLogText().size()) {}
    std::string Added() const { return TestSupport::EngineLogText().substr(m_mark); }

private:
    size_t m_mark;
};

// A broken source: a syntax error in any stage.
const char* kBroken = BrokenFragmentShader();
const char* kVertex = TableVertexShader();
const char* kFragment = TableFragmentShader();
const char* kUnlinkable = UnlinkableFragmentShader();

bool Linked(int program)
{
    GLint status = GL_FALSE;
    glGetProgramiv((GLuint)program, GL_LINK_STATUS, &status);
    return status == GL_TRUE;
}

} // namespace

using GlShaderProgramTest = GlDeviceTest;

TEST_F(GlShaderProgramTest, TableProgramFromDeviceCompilesLinksAndSwitches)
{
    EKShader* shader = Device().createGpuProgram("table");
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(Device().createGpuProgram("table"), shader);
    ASSERT_NE(dynamic_cast<EKShaderGL*>(shader), nullptr);

    ASSERT_TRUE(shader->LoadAndAttachShader(&kVertex, &kFragment));
    EXPECT_TRUE(shader->IsValid());
    ASSERT_TRUE(shader->LinkShader());

    shader->EnableShader();
    EXPECT_TRUE(shader->IsEnabled());
    const GLint program = IntegerOf(GL_CURRENT_PROGRAM);
    EXPECT_GT(program, 0);
    EXPECT_TRUE(Linked(program));

    shader->DisableShader();
    EXPECT_FALSE(shader->IsEnabled());
    EXPECT_EQ(IntegerOf(GL_CURRENT_PROGRAM), 0);

    shader->Release();
    EXPECT_FALSE(shader->IsValid());
    EXPECT_FALSE(glIsProgram((GLuint)program));
}

TEST_F(GlShaderProgramTest, CompileFailureLogsTheStageAndLeavesNoNames)
{
    struct Case
    {
        const char* vertex;
        const char* fragment;
        const char* line;
    };
    for (Case c : {Case{kBroken, kFragment, "Error compiling vert shader '"},
                   Case{kVertex, kBroken, "Error compiling Frag shader '"}})
    {
        SCOPED_TRACE(c.line);
        ProbedShader shader;
        LogWatch log;
        EXPECT_FALSE(shader.LoadAndAttachShader(&c.vertex, &c.fragment));
        EXPECT_EQ(shader.GetNames(), kNoNames);
        EXPECT_FALSE(shader.IsValid());
        const std::string added = log.Added();
        const size_t at = added.find(c.line);
        ASSERT_NE(at, std::string::npos) << added;
        // The GL information log follows inside the quotes.
        EXPECT_NE(added.find("error", at), std::string::npos) << added;
    }
}

TEST_F(GlShaderProgramTest, LinkFailureDeletesEverythingAndInstallReportsIt)
{
    ProbedShader shader;
    ASSERT_TRUE(shader.LoadAndAttachShader(&kVertex, &kUnlinkable));
    const Names made = shader.GetNames();
    LogWatch log;
    EXPECT_FALSE(shader.LinkShader());
    EXPECT_EQ(shader.GetNames(), kNoNames);
    EXPECT_FALSE(glIsShader((GLuint)made[0]));
    EXPECT_FALSE(glIsShader((GLuint)made[1]));
    EXPECT_FALSE(glIsProgram((GLuint)made[2]));
    EXPECT_NE(log.Added().find("Error link  shader '"), std::string::npos) << log.Added();

    LogWatch install;
    shader.InstallShader(&kVertex, &kUnlinkable);
    EXPECT_FALSE(shader.IsValid());
    const std::string added = install.Added();
    const size_t linkLine = added.find("Error link  shader '");
    ASSERT_NE(linkLine, std::string::npos) << added;
    EXPECT_NE(added.find("装载Shader失败", linkLine), std::string::npos) << added;
}

TEST_F(GlShaderProgramTest, InstallFromSourcesLogsOnlyWhenNoProgramResults)
{
    ProbedShader good;
    LogWatch quiet;
    good.InstallShader(&kVertex, &kFragment);
    EXPECT_TRUE(good.IsValid());
    EXPECT_TRUE(Linked(good.GetNames()[2]));
    EXPECT_EQ(quiet.Added(), "");

    ProbedShader broken;
    LogWatch log;
    broken.InstallShader(&kVertex, &kBroken);
    EXPECT_FALSE(broken.IsValid());
    EXPECT_NE(log.Added().find("装载Shader失败"), std::string::npos) << log.Added();
}

TEST_F(GlShaderProgramTest, FilesLoadQuietlyAndFailWithoutCompileLog)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto path = [&](const char* name) { return EKString(dir.filePath(name).toUtf8().constData()); };
    ASSERT_TRUE(TestSupport::WriteFile(dir.filePath("table.vert"), kVertex));
    ASSERT_TRUE(TestSupport::WriteFile(dir.filePath("table.frag"), kFragment));
    ASSERT_TRUE(TestSupport::WriteFile(dir.filePath("broken.frag"), kBroken));
    ASSERT_TRUE(TestSupport::WriteFile(dir.filePath("unlinkable.frag"), kUnlinkable));

    struct Case
    {
        const char* vertex;
        const char* fragment;
    };
    for (const Case& c : {Case{"missing.vert", "table.frag"}, Case{"table.vert", "missing.frag"},
                          Case{"table.vert", "broken.frag"}})
    {
        SCOPED_TRACE(std::string(c.vertex) + " + " + c.fragment);
        ProbedShader shader;
        LogWatch log;
        EXPECT_FALSE(shader.LoadAndAttachShader(path(c.vertex), path(c.fragment)));
        EXPECT_EQ(shader.GetNames(), kNoNames);
        EXPECT_EQ(log.Added(), "");
    }

    ProbedShader shader;
    shader.InstallShader(path("table.vert"), path("table.frag"));
    EXPECT_TRUE(shader.IsValid());
    EXPECT_TRUE(Linked(shader.GetNames()[2]));

    // The file form logs the failed link but adds no line of its own.
    ProbedShader unlinkable;
    LogWatch log;
    unlinkable.InstallShader(path("table.vert"), path("unlinkable.frag"));
    EXPECT_FALSE(unlinkable.IsValid());
    EXPECT_NE(log.Added().find("Error link  shader '"), std::string::npos);
    EXPECT_EQ(log.Added().find("装载Shader失败"), std::string::npos);
}

TEST_F(GlShaderProgramTest, SwitchingAnEmptyProgramMakesNoGlCall)
{
    ProbedShader empty;
    empty.EnableShader();
    EXPECT_FALSE(empty.IsEnabled());

    // A program released while in use: the flag stays until DisableShader, which clears it
    // without touching the program GL still uses.
    ProbedShader used;
    used.InstallShader(&kVertex, &kFragment);
    used.EnableShader();
    const GLint program = IntegerOf(GL_CURRENT_PROGRAM);
    used.Release();
    EXPECT_EQ(used.GetNames(), kNoNames);
    EXPECT_TRUE(used.IsEnabled());
    used.DisableShader();
    EXPECT_FALSE(used.IsEnabled());
    EXPECT_EQ(IntegerOf(GL_CURRENT_PROGRAM), program);
    glUseProgram(0);
}

TEST_F(GlShaderProgramTest, SeparateStagesKeepOnlyWhatCompiledOrLinked)
{
    ProbedShader shader;
    shader.CreateVertexShader(&kVertex, nullptr);
    shader.CreateFragmentShader(&kFragment, nullptr);
    const Names stages = shader.GetNames();
    EXPECT_GT(stages[0], 0);
    EXPECT_GT(stages[1], 0);

    shader.CreateFragmentShader(&kBroken, nullptr);
    EXPECT_EQ(shader.GetNames(), stages);

    GLuint unlinkable = glCreateShader(GL_FRAGMENT_SHADER);
    glShaderSource(unlinkable, 1, &kUnlinkable, nullptr);
    glCompileShader(unlinkable);
    shader.CreateProgram((unsigned)stages[0], unlinkable, nullptr);
    EXPECT_EQ(shader.GetNames()[2], 0);
    glDeleteShader(unlinkable);

    shader.CreateProgram((unsigned)stages[0], (unsigned)stages[1], nullptr);
    EXPECT_GT(shader.GetNames()[2], 0);
    EXPECT_TRUE(Linked(shader.GetNames()[2]));
}

TEST_F(GlShaderProgramTest, AttributeLocationsBindAtTheNextLink)
{
    const char* vertex = R"(#version 120
attribute vec4 position;
void main() { gl_Position = position; }
)";
    ProbedShader shader;
    ASSERT_TRUE(shader.LoadAndAttachShader(&vertex, &kFragment));
    shader.SetLocation(5, "position");
    ASSERT_TRUE(shader.LinkShader());
    EXPECT_EQ(glGetAttribLocation((GLuint)shader.GetNames()[2], "position"), 5);
}

TEST_F(GlShaderProgramTest, EmptyProgramLocations)
{
    EKShaderGL shader;
    EXPECT_EQ(shader.GetParamLocation("layerCount"), -1);
    EXPECT_EQ(EKShaderGLTookit::GetParamLocation(0, "layerCount"), 0);
    EXPECT_EQ(shader.GetParam("layerCount"), nullptr);
}

TEST_F(GlShaderProgramTest, ToolkitOutputsAreZeroAfterAFailure)
{
    int vertex = 99, fragment = 99, program = 99;
    EXPECT_FALSE(EKShaderGLTookit::LoadAndAttachShaderGL1(&kVertex, &kBroken, vertex, fragment, program));
    EXPECT_EQ((Names{vertex, fragment, program}), kNoNames);

    ASSERT_TRUE(EKShaderGLTookit::LoadAndAttachShaderGL1(&kVertex, &kUnlinkable, vertex, fragment, program));
    const Names made = {vertex, fragment, program};
    EXPECT_FALSE(EKShaderGLTookit::LinkShader(vertex, fragment, program));
    EXPECT_EQ((Names{vertex, fragment, program}), kNoNames);
    EXPECT_FALSE(glIsProgram((GLuint)made[2]));

    ASSERT_TRUE(EKShaderGLTookit::LoadAndAttachShaderGL1(&kVertex, &kFragment, vertex, fragment, program));
    EXPECT_TRUE(EKShaderGLTookit::LinkShader(vertex, fragment, program));
    bool enabled = false;
    EKShaderGLTookit::EnableShader(program, &enabled);
    EXPECT_TRUE(enabled);
    EXPECT_EQ(IntegerOf(GL_CURRENT_PROGRAM), program);
    EKShaderGLTookit::DisableShader(program, &enabled);
    EXPECT_FALSE(enabled);
    EXPECT_EQ(IntegerOf(GL_CURRENT_PROGRAM), 0);
    glDeleteShader((GLuint)vertex);
    glDeleteShader((GLuint)fragment);
    glDeleteProgram((GLuint)program);
}

TEST_F(GlShaderProgramTest, TwoProgramsShareOneVertexStage)
{
    int out[5] = {99, 99, 99, 99, 99};
    LogWatch log;
    EXPECT_FALSE(EKShaderGLTookit::LoadAndAttachShaderGL3(&kVertex, &kFragment, &kBroken, out[0], out[1], out[2],
                                                          out[3], out[4]));
    EXPECT_EQ(std::vector<int>(out, out + 5), std::vector<int>(5, 0));
    EXPECT_NE(log.Added().find("Error compiling Frag shader '"), std::string::npos);

    ASSERT_TRUE(EKShaderGLTookit::LoadAndAttachShaderGL3(&kVertex, &kFragment, &kFragment, out[0], out[1], out[2],
                                                         out[3], out[4]));
    ASSERT_TRUE(EKShaderGLTookit::LinkShader3(out[0], out[1], out[2], out[3], out[4]));
    for (int program : {out[3], out[4]})
    {
        GLuint attached[2] = {0, 0};
        GLsizei count = 0;
        glGetAttachedShaders((GLuint)program, 2, &count, attached);
        ASSERT_EQ(count, 2);
        EXPECT_TRUE(attached[0] == (GLuint)out[0] || attached[1] == (GLuint)out[0]);
    }
    for (int i = 0; i < 3; ++i)
        glDeleteShader((GLuint)out[i]);
    glDeleteProgram((GLuint)out[3]);
    glDeleteProgram((GLuint)out[4]);

    // One unlinkable program takes both down, each with its log line.
    ASSERT_TRUE(EKShaderGLTookit::LoadAndAttachShaderGL3(&kVertex, &kFragment, &kUnlinkable, out[0], out[1], out[2],
                                                         out[3], out[4]));
    const int first = out[3];
    LogWatch linkLog;
    EXPECT_FALSE(EKShaderGLTookit::LinkShader3(out[0], out[1], out[2], out[3], out[4]));
    EXPECT_EQ(std::vector<int>(out, out + 5), std::vector<int>(5, 0));
    EXPECT_FALSE(glIsProgram((GLuint)first));
    const std::string added = linkLog.Added();
    const size_t firstLine = added.find("Error link  shader '");
    ASSERT_NE(firstLine, std::string::npos);
    EXPECT_NE(added.find("Error link  shader '", firstLine + 1), std::string::npos) << added;
}

TEST_F(GlShaderProgramTest, ReleaseWithoutACurrentContextMakesNoGlCall)
{
    ProbedShader shader;
    ASSERT_TRUE(shader.LoadAndAttachShader(&kVertex, &kFragment));
    const int program = shader.GetNames()[2];
    glXMakeCurrent(GlxTestWindow::TestDisplay(), None, nullptr);
    shader.Release();
    EXPECT_EQ(shader.GetNames(), kNoNames);
    Window().SetCurrent();
    // The program was left alone: its context is still alive.
    EXPECT_TRUE(glIsProgram((GLuint)program));
    glDeleteProgram((GLuint)program);
}
