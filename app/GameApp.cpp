#include "app/GameApp.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <thread>

#include <unistd.h>

#include "app/Registration.h"
#include "game/battle/BattleDemo.h"
#include "game/battle/BattleStage.h"
#include "game/camera/TouchLayout.h"
#include "game/data/CrossSceneInformation.h"
#include "game/online/OnlineSummary.h"
#include "game/placement/BattleOutcome.h"
#include "platform/assets/Resources.h"
#include "platform/assets/SceneFile.h"
#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/fx/AudioSource.h"
#include "platform/input/Input.h"
#include "platform/input/InputPlayer.h"
#include "platform/input/InputRecorder.h"
#include "platform/input/ReplayArchive.h"
#include "platform/render/FontMetrics.h"
#include "platform/render/RenderContext.h"
#include "platform/render/Renderer.h"
#include "platform/render/SceneRenderer.h"
#include "platform/render/SdlClipboard.h"
#include "platform/render/SdlInputFeed.h"
#include "platform/render/TextContrast.h"
#include "platform/render/scene/RenderQuality.h"
#include "platform/render/scene/SceneRendering.h"
#include "platform/services/AdService.h"
#include "platform/services/Clipboard.h"
#include "platform/services/DeepLinkSocket.h"
#include "platform/services/DeepLinks.h"
#include "platform/services/HouseAdService.h"
#include "platform/services/MainThreadQueue.h"
#include "platform/services/OnlineServices.h"
#include "platform/services/PurchaseService.h"
#include "platform/store/PrefsStore.h"
#include "platform/time/FrameLoop.h"
#include "platform/ui/UiTree.h"

namespace app {

using namespace platform;

namespace {

// Headless and offscreen runs without --frames (or a recording to follow) stop after this many.
constexpr int kDefaultFixedFrames = 600;
// A window frame longer than this (a stall, a dragged window) counts as this long.
constexpr float kLongestFrameSeconds = 0.25f;

int levelToLoad() {
  return game::CrossSceneInformation::levelToLoad;
}

// Makes sure the folder asked for with --data-dir exists and takes files; prints why not.
bool prepareDataDir(const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (!std::filesystem::is_directory(folder)) {
    std::fprintf(stderr, "--data-dir %s: %s\n", folder.c_str(),
                 std::filesystem::exists(folder)
                     ? "is a file, not a folder"
                     : ("cannot be created: " + error.message()).c_str());
    return false;
  }
  const std::filesystem::path probe = folder / (".ironfield-write-" + std::to_string(::getpid()));
  std::FILE* file = std::fopen(probe.c_str(), "w");
  if (!file) {
    std::fprintf(stderr, "--data-dir %s: the folder cannot be written: %s\n", folder.c_str(),
                 std::strerror(errno));
    return false;
  }
  std::fclose(file);
  std::filesystem::remove(probe, error);
  return true;
}

// The scene names the assets folder holds, for a message about one it does not.
std::string sceneNames() {
  std::string names;
  for (const std::string& name : Resources::instance().namesWithSuffix(".scene.json"))
    names += (names.empty() ? "" : ", ") + ("\"" + name + "\"");
  return names.empty() ? "none" : names;
}

void setLevelToLoad(int level) {
  game::CrossSceneInformation::levelToLoad = level;
}

}  // namespace

GameApp::GameApp(AppOptions options) : options_(std::move(options)) {}

GameApp::~GameApp() {
  shutDown();
}

bool GameApp::loadReplay() {
  if (options_.replay.empty()) return true;
  try {
    replay_ = InputRecording::load(options_.replay);
  } catch (const RecordingError& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return false;
  }
  // The run starts as the recorded one did.
  const RecordingHeader& header = replay_->header;
  if (header.scene) options_.scene = *header.scene;
  if (header.seed) options_.seed = static_cast<uint32_t>(*header.seed);
  if (header.screen) {
    options_.width = header.screen->x;
    options_.height = header.screen->y;
  }
  return true;
}

bool GameApp::openRenderer() {
  if (mode_ == Mode::Headless) return true;
  RenderContextResult opened;
  if (mode_ == Mode::Offscreen) {
    opened = RenderContext::openOffscreen({options_.width, options_.height});
  } else {
    WindowSettings window;
    window.size = {options_.width, options_.height};
    window.vsync = RenderQuality::current().vsync;
    opened = RenderContext::openWindow(window);
  }
  if (!opened.context) {
    std::fprintf(stderr, "%s\n", opened.error.c_str());
    return false;
  }
  context_ = std::move(opened.context);
  spdlog::info("Rendering with OpenGL {}", context_->describe());
  RendererConfig config;
  config.fontDirectory = Resources::instance().root() / "fonts";
  renderer_ = std::make_unique<Renderer>(*context_, config);
  sceneRenderer_ = std::make_unique<SceneRenderer>(*renderer_);
  const glm::ivec2 drawable = context_->drawableSize();
  Input::instance().setScreenSize(drawable.x, drawable.y);
  if (mode_ == Mode::Window) {
    sdlFeed_ = std::make_unique<SdlInputFeed>(context_->window());
    (watch_ ? viewerInput_ : Input::instance()).addFeed(sdlFeed_.get());
    if (watch_) viewerInput_.setScreenSize(drawable.x, drawable.y);
    Clipboard::install(&setSdlClipboardText);
  }
  return true;
}

bool GameApp::setUp() {
  initLog();
  registerAllComponents();
  installRenderedPictures();
  // A folder the player asked for must keep what he earns; the default may fall back.
  if (!options_.dataDir.empty() && !prepareDataDir(options_.dataDir)) return false;
  if (replay_ && replay_->header.storeSnapshot) {
    // A saved replay plays on the values it was recorded with, never on the player's progress.
    PrefsStore::setInstancePath(std::string(PrefsStore::kInMemory));
  } else if (!options_.dataDir.empty()) {
    PrefsStore::setInstancePath(std::filesystem::path(options_.dataDir) / "prefs.sqlite");
    const PrefsStore& store = PrefsStore::instance();
    if (!store.isOpen() || store.isReadOnly()) {
      std::fprintf(stderr, "--data-dir %s: progress cannot be kept there (see above)\n",
                   options_.dataDir.c_str());
      return false;
    }
  } else if (!PrefsStore::instance().isOpen()) {
    spdlog::warn(
        "Progress of this run will not be kept: the data folder cannot be used (give "
        "another with --data-dir)");
  }
  // Online play through the server asked for, else the stored one, else on this machine.
  OnlineServices::configureForGame(options_.server);
  // Saved replays sit beside the progress.
  const std::filesystem::path dataFolder = options_.dataDir.empty()
                                               ? PrefsStore::defaultPath().parent_path()
                                               : std::filesystem::path(options_.dataDir);
  ReplayArchive::setFolder(dataFolder.empty() ? dataFolder : dataFolder / "replays");
  Resources::instance().setRoot(options_.assetsDir.empty()
                                    ? Resources::defaultRoot()
                                    : std::filesystem::path(options_.assetsDir));
  try {
    SceneFile::installSceneLoader();
  } catch (const SceneLoadError& e) {
    spdlog::error("{}", e.what());
    return false;
  }
  // A house ad waits for its close button where a player (or the recording of one) can press it;
  // a run without either would never get past it.
  if (auto* houseAds = dynamic_cast<HouseAdService*>(&AdService::instance()))
    houseAds->setAutoClose(mode_ != Mode::Window && !replay_);
  // Every scene gets the on-screen joystick, so the placement runs in mobile mode.
  if (options_.touch) game::installTouchSceneLoader();
  if (options_.battle > 0) {
    game::installStagedBattleLoader(options_.battle);
    if (options_.scene.empty()) options_.scene = game::kStagedBattleScene;
  }
  // Only a window has someone to hear it; elsewhere sounds keep time silently.
  Audio::configure(mode_ == Mode::Window);
  installFontMetrics(Resources::instance().root() / "fonts");

  // A recorded run needs a known seed to be played back the same.
  if (!options_.seed && !options_.record.empty()) options_.seed = std::random_device{}();
  if (options_.seed) Random::setSeed(*options_.seed);
  Input::instance().setScreenSize(options_.width, options_.height);
  if (!openRenderer()) return false;
  if (replay_ && replay_->header.level) setLevelToLoad(*replay_->header.level);
  if (replay_) applyReplayStart();
  // Every scene is recorded from its load, so its player can save it; a run that records to a
  // file of its own keeps only that one.
  if (options_.record.empty()) {
    SceneManager::instance().setLoadObserver(
        [this](const std::string& name) { noteSceneLoad(name); });
    ReplayArchive::setSource([this]() -> std::optional<InputRecording> {
      if (!sceneRecorder_) return std::nullopt;
      InputRecording recording = sceneRecorder_->recording();
      // The frame running now is the last one: a size line marks the length of the run.
      RecordedEvent end;
      end.frame = static_cast<uint64_t>(sceneFrames_);
      end.event =
          InputEvent::screenSize(Input::instance().screenWidth(), Input::instance().screenHeight());
      recording.events.push_back(end);
      return recording;
    });
  }

  std::string first = options_.scene;
  if (first.empty()) {
    const auto& build = SceneManager::instance().buildList();
    if (build.empty()) {
      spdlog::error("No scene to start: {} is missing or lists no scenes and --scene was not given",
                    (Resources::instance().root() / "build.json").string());
      return false;
    }
    first = build.front();
  }
  options_.scene = first;
  try {
    SceneManager::instance().loadNow(first);
  } catch (const SceneLoadError& e) {
    if (Resources::instance().find(first, ".scene.json").empty()) {
      spdlog::error("{}; the scenes there are {}", e.what(), sceneNames());
    } else {
      spdlog::error("{}", e.what());
    }
    return false;
  }
  return true;
}

bool GameApp::writeDump() const {
  if (options_.dumpScene.empty()) return true;
  Scene* scene = SceneManager::instance().activeScene();
  if (!scene) return false;
  std::ofstream out(options_.dumpScene);
  if (!out) {
    spdlog::error("Cannot write the scene dump to {}", options_.dumpScene);
    return false;
  }
  out << SceneFile::dump(*scene).dump(2) << "\n";
  return true;
}

bool GameApp::writeScreenshot() const {
  if (options_.screenshot.empty()) return true;
  if (!renderer_ || framesRun_ == 0) {
    spdlog::error(
        "No screenshot: nothing was rendered (a screenshot needs --offscreen or a window)");
    return false;
  }
  if (!renderer_->savePng(options_.screenshot)) {
    spdlog::error("Cannot write the screenshot to {}", options_.screenshot);
    return false;
  }
  return true;
}

bool GameApp::writeContrastReport() const {
  if (options_.contrastReport.empty()) return true;
  Scene* scene = SceneManager::instance().activeScene();
  if (!renderer_ || !sceneRenderer_ || !scene || framesRun_ == 0) {
    spdlog::error("No contrast report: nothing was rendered (it needs --offscreen or a window)");
    return false;
  }
  const glm::ivec2 size(options_.width, options_.height);
  Json texts = Json::array();
  for (const TextContrast& t :
       measureTextContrast(*renderer_, sceneRenderer_->build(*scene, size), size)) {
    texts.push_back({{"text", t.text},
                     {"rect", {t.rect.position.x, t.rect.position.y, t.rect.size.x, t.rect.size.y}},
                     {"color", {t.textColor.r, t.textColor.g, t.textColor.b}},
                     {"background", {t.background.r, t.background.g, t.background.b}},
                     {"ratio", t.ratio},
                     {"covered", t.covered},
                     {"pixels", t.pixels}});
  }
  std::ofstream out(options_.contrastReport);
  if (!out) {
    spdlog::error("Cannot write the contrast report to {}", options_.contrastReport);
    return false;
  }
  out << Json{{"scene", scene->name()}, {"texts", texts}}.dump(1) << "\n";
  return true;
}

int GameApp::runFrames() {
  using Clock = std::chrono::steady_clock;
  Input& input = Input::instance();

  std::unique_ptr<InputPlayer> player;
  int frameLimit = options_.frames;
  if (replay_) {
    PointResolver resolver;
    resolver.uiObject = [](const std::string& name) -> std::optional<Vec2> {
      const Scene* scene = SceneManager::instance().activeScene();
      return scene ? ui::screenCenterOf(*scene, name) : std::nullopt;
    };
    resolver.worldPoint = [&input](const Vec3& world) -> std::optional<Vec2> {
      const Scene* scene = SceneManager::instance().activeScene();
      if (!scene) return std::nullopt;
      return worldToInputScreen(*scene, world, glm::ivec2(input.screenSize()));
    };
    // As long as the recording, when --frames does not say otherwise.
    if (frameLimit < 0) {
      frameLimit = replay_->events.empty() ? 1 : static_cast<int>(replay_->events.back().frame) + 1;
    }
    player = std::make_unique<InputPlayer>(*replay_, resolver, options_.replay);
    input.addFeed(player.get());
  }
  if (sceneStart_) startSceneRecording();
  bool runsToItsEnd = false;  // a self-playing battle quits by itself when one side is gone
  if (const Scene* scene = SceneManager::instance().activeScene())
    runsToItsEnd = scene->findObjectOfType<game::BattleDemo>() != nullptr;
  if (frameLimit < 0 && mode_ != Mode::Window && !runsToItsEnd) frameLimit = kDefaultFixedFrames;

  std::unique_ptr<InputRecorder> recorder;
  if (!options_.record.empty()) {
    RecordingHeader header;
    header.scene = options_.scene;
    header.level = levelToLoad();
    if (options_.seed) header.seed = *options_.seed;
    header.screen = glm::ivec2(input.screenSize());
    recorder = std::make_unique<InputRecorder>(input, header);
  }

  // A window runs in real time, except while recording: fixed steps, paced to real time, so the
  // recording plays back the same.
  const bool fixedSteps = mode_ != Mode::Window || recorder != nullptr;
  int vsync = context_ ? context_->vsync() : 0;
  bool screenSaverAllowed = true;
  Clock::time_point last = Clock::now();
  int code = 0;
  try {
    while (frameLimit < 0 || framesRun_ < frameLimit) {
      const Clock::time_point frameStart = Clock::now();
      if (watch_) {
        // A shown frame runs as many game frames as the viewer's speed asks for.
        viewerInput_.beginFrame();
        if (sdlFeed_ && sdlFeed_->quitRequested()) break;
        if (mode_ == Mode::Window && viewerInput_.getKeyDown(KeyCode::F11))
          context_->setFullscreen(!context_->fullscreen());
        watchControls(std::chrono::duration<float>(frameStart - last).count());
        last = frameStart;
        for (int n = watch_->framesToRun();
             n > 0 && (frameLimit < 0 || framesRun_ < frameLimit) && !Application::quitRequested();
             --n)
          stepGame(options_.frameStep);
        if (Scene* scene = SceneManager::instance().activeScene(); scene && sceneRenderer_) {
          sceneRenderer_->render(*scene);
          context_->present();
        }
        if (Application::quitRequested()) {
          code = Application::exitCode();
          break;
        }
        if (mode_ == Mode::Window) {
          std::this_thread::sleep_until(frameStart +
                                        std::chrono::duration_cast<Clock::duration>(
                                            std::chrono::duration<float>(options_.frameStep)));
        }
        continue;
      }
      input.beginFrame();
      if (sdlFeed_ && sdlFeed_->quitRequested()) break;
      if (mode_ == Mode::Window) {
        if (input.getKeyDown(KeyCode::F11)) context_->setFullscreen(!context_->fullscreen());
        if (RenderQuality::current().vsync != vsync) {
          vsync = RenderQuality::current().vsync;
          context_->setVsync(vsync);
        }
        if (Time::screenSleepAllowed != screenSaverAllowed) {
          screenSaverAllowed = Time::screenSleepAllowed;
          context_->setScreenSaverAllowed(screenSaverAllowed);
        }
      }
      float dt = options_.frameStep;
      if (!fixedSteps) {
        dt =
            std::min(std::chrono::duration<float>(frameStart - last).count(), kLongestFrameSeconds);
      }
      last = frameStart;
      advance(dt);

      // Offscreen, nobody sees a frame but the one the run ends on: a run that stops after a
      // given number of frames draws only that one (or the one it quits on, below).
      if (mode_ != Mode::Offscreen || frameLimit < 0 || framesRun_ >= frameLimit) drawFrame();
      if (Application::quitRequested()) {
        code = Application::exitCode();
        break;
      }
      if (mode_ == Mode::Window) {
        float period =
            Time::targetFrameRate > 0 ? 1.0f / static_cast<float>(Time::targetFrameRate) : 0.0f;
        if (fixedSteps) period = std::max(period, options_.frameStep);
        if (period > 0.0f) {
          std::this_thread::sleep_until(frameStart + std::chrono::duration_cast<Clock::duration>(
                                                         std::chrono::duration<float>(period)));
        }
      }
    }
  } catch (const RecordingError& e) {
    spdlog::error("{}", e.what());
    code = 1;
  }
  if (player) input.removeFeed(player.get());
  if (framesDrawn_ != framesRun_ && mode_ == Mode::Offscreen) drawFrame();

  if (recorder) {
    recorder->stop();
    InputRecording recording = recorder->recording();
    // Events of the frame that never ran are dropped; a size line on the last frame run marks
    // the length of the run (it changes nothing: the screen already has that size).
    std::erase_if(recording.events, [this](const RecordedEvent& e) {
      return e.frame >= static_cast<uint64_t>(framesRun_);
    });
    if (framesRun_ > 0) {
      RecordedEvent end;
      end.frame = static_cast<uint64_t>(framesRun_ - 1);
      end.event = InputEvent::screenSize(input.screenWidth(), input.screenHeight());
      recording.events.push_back(end);
    }
    if (!recording.save(options_.record)) {
      spdlog::error("Cannot write the recording to {}", options_.record);
      code = 1;
    }
  }
  // A headless run or a replay (a scripted playthrough, watched or not) ends with what the battle
  // decided.
  if (mode_ == Mode::Headless || replay_) {
    std::printf("%s\n", game::BattleOutcome::summary().c_str());
    if (options_.stats) std::printf("%s", game::BattleOutcome::statsText().c_str());
  }
  // A run that ends in the online menu ends with the account it left stored.
  if (const Scene* scene = SceneManager::instance().activeScene();
      mode_ == Mode::Headless && scene && scene->name() == "OnlineMenu")
    std::printf("%s\n", game::OnlineSummary::line().c_str());
  if (!writeScreenshot()) code = 1;
  if (!writeContrastReport()) code = 1;
  if (!writeDump()) code = 1;
  return code;
}

void GameApp::drawFrame() {
  Scene* scene = SceneManager::instance().activeScene();
  if (!scene || !sceneRenderer_) return;
  sceneRenderer_->render(*scene);
  context_->present();
  framesDrawn_ = framesRun_;
}

void GameApp::advance(float dt) {
  loop_.frame(dt);
  ++framesRun_;
  ++sceneFrames_;
  if (sceneStart_) startSceneRecording();
  // Between frames: service results, the ads' own clock, the silent audio clock. A replay does
  // not outrun the network: a request's answer is in by the next frame, so a recorded online
  // session plays the same on a fast build and a slow one.
  if (replay_ && !MainThreadQueue::instance().waitForExpected(std::chrono::seconds(60)))
    spdlog::warn("A service request of the replay is still unanswered after 60 s");
  MainThreadQueue::instance().drain();
  AdService::instance().tick(dt);
  PurchaseService::instance().tick(dt);
  Audio::advance(dt);
}

void GameApp::noteSceneLoad(const std::string& name) {
  RecordingHeader header;
  header.scene = name;
  header.level = levelToLoad();
  header.screen = glm::ivec2(Input::instance().screenSize());
  header.clock = Time::time;
  header.timeScale = Time::timeScale;
  header.random = Random::state();
  header.storeSnapshot = true;
  for (auto& [key, value] : PrefsStore::instance().entries())
    header.store.push_back({key, value});
  sceneStart_ = std::move(header);
}

void GameApp::startSceneRecording() {
  sceneRecorder_.reset();
  sceneRecorder_ = std::make_unique<InputRecorder>(Input::instance(), std::move(*sceneStart_));
  sceneStart_.reset();
  sceneFrames_ = 0;
}

void GameApp::applyReplayStart() {
  const RecordingHeader& header = replay_->header;
  if (header.clock) Time::time = *header.clock;
  if (header.timeScale) Time::timeScale = *header.timeScale;
  if (header.random && !Random::setState(*header.random))
    spdlog::warn("{}: the random state of the recording cannot be read; the seed stays",
                 options_.replay);
  // The scratch store chosen at set-up starts with the recorded values.
  PrefsStore& store = PrefsStore::instance();
  for (const StoredValue& stored : header.store) {
    if (const auto* i = std::get_if<std::int32_t>(&stored.value))
      store.setInt(stored.key, *i);
    else if (const auto* f = std::get_if<float>(&stored.value))
      store.setFloat(stored.key, *f);
    else
      store.setString(stored.key, std::get<std::string>(stored.value));
  }
}

void GameApp::stepGame(float dt) {
  Input::instance().beginFrame();
  advance(dt);
}

void GameApp::watchControls(float realSeconds) {
  ReplayWatch::Pose recorded;
  const Scene* scene = SceneManager::instance().activeScene();
  if (const Camera* camera = scene ? Camera::main(*scene) : nullptr) {
    recorded.position = camera->transform().position();
    recorded.rotation = camera->transform().rotation();
  }
  watch_->read(viewerInput_, std::min(realSeconds, kLongestFrameSeconds), recorded);
  if (sceneRenderer_) {
    if (const auto& free = watch_->freeCamera())
      sceneRenderer_->viewOverride = SceneRenderer::ViewPose{free->position, free->rotation};
    else
      sceneRenderer_->viewOverride.reset();
  }
  const std::string title = "Ironfield - " + watch_->status();
  if (title != windowTitle_) {
    windowTitle_ = title;
    if (context_) context_->setTitle(title);
  }
}

bool GameApp::handOverLink(int& exitCode) {
  // A replay plays what was recorded, to the same end: no link may steer it, at its start or
  // while it runs.
  if (replay_) {
    if (options_.openUrl.empty()) return false;
    std::fprintf(stderr, "A replay cannot be started with a link\n");
    exitCode = 2;
    return true;
  }
  const std::filesystem::path socket = DeepLinkSocket::defaultPath();
  if (!options_.openUrl.empty()) {
    if (!DeepLinks::instance().setLaunchLink(options_.openUrl)) {
      std::fprintf(stderr,
                   "--open-url: not a link of the game (ironfield:..., at most %zu "
                   "printable characters)\n",
                   DeepLinks::kMaxLength);
      exitCode = 2;
      return true;
    }
    if (!socket.empty() && DeepLinkSocket::sendToRunning(socket, options_.openUrl)) {
      std::printf("The running game opens %s\n", options_.openUrl.c_str());
      exitCode = 0;
      return true;
    }
  }
  if (!socket.empty()) {
    linkSocket_ = std::make_unique<DeepLinkSocket>();
    if (!linkSocket_->listen(socket)) linkSocket_.reset();
  }
  return false;
}

void GameApp::shutDown() {
  linkSocket_.reset();
  Clipboard::install(nullptr);
  SceneManager::instance().setLoadObserver(nullptr);
  ReplayArchive::setSource(nullptr);
  sceneRecorder_.reset();
  if (sdlFeed_) Input::instance().removeFeed(sdlFeed_.get());
  sdlFeed_.reset();
  sceneRenderer_.reset();
  renderer_.reset();
  context_.reset();
}

int GameApp::run() {
  if (options_.headless) {
    mode_ = Mode::Headless;
  } else if (options_.offscreen) {
    mode_ = Mode::Offscreen;
    // Before anything starts SDL's video: the offscreen driver needs no display.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
  } else {
    mode_ = options_.replay.empty() || options_.watch ? Mode::Window : Mode::Headless;
  }
  if (options_.watch) {
    if (options_.replay.empty() || options_.headless) {
      std::fprintf(stderr, "--watch plays a --replay FILE in a window or --offscreen\n");
      return 1;
    }
    watch_.emplace(options_.watchSpeed);
  }
  if (!loadReplay()) return 1;
  if (int code = 0; handOverLink(code)) return code;
  if (!setUp()) {
    shutDown();
    SceneManager::instance().reset();
    return 1;
  }
  const int code = runFrames();
  SceneManager::instance().reset();
  OnlineServices::reset();
  shutDown();
  Audio::shutdown();
  return code;
}

}  // namespace app
