# Unity builds: a library's or test binary's files are compiled in batches of VORQUELL_UNITY_BATCH,
# each batch one translation unit, so the Qt, standard and GoogleTest headers are parsed once per
# batch instead of once per file. CI turns it on (`make test UNITY=ON`); day-to-day builds stay
# file by file, where a change recompiles one file and not its batch.
#
# Files of one batch share one scope: two files of a target that define the same name at file
# level (a helper in an anonymous namespace, a static function, a macro left defined) cannot share
# a batch. Such files are compiled on their own; they are listed here, from the source folder.
set(VORQUELL_UNITY_ALONE
    src/annotations/NoteInteraction.cpp
    src/annotations/NoteTextLayout.cpp
    src/annotations/WatermarkDrawing.cpp
    src/app/SaveFolderActions.cpp
    src/app/SettingsActions.cpp
    src/app/SettingsReset.cpp
    src/app/ShelfSwitches.cpp
    src/app/StatusMenu.cpp
    src/app/StatusMenuContent.cpp
    src/capture/MarqueeDrawing.cpp
    src/capture/selection/SelectionOverlays.cpp
    src/capture/selection/SelectionView.cpp
    src/capture/timed/TimedStagingView.cpp
    src/editor/PenShapeRecognizer.cpp
    src/editor/tools/PenSnap.cpp
    src/inspection/RulerBoxDetector.cpp
    src/island/IslandDrawContext.cpp
    src/island/IslandPrimitives.cpp
    src/island/IslandRecordingDrawing.cpp
    src/island/IslandScrollingDrawing.cpp
    src/island/IslandSetupDrawing.cpp
    src/island/IslandSizes.cpp
    src/island/IslandToastDrawing.cpp
    src/island/IslandView.cpp
    src/platform/PortalDesktopAppearance.cpp
    src/platform/UniversalAmbiguities.cpp
    src/platform/X11HotKeys.cpp
    src/recording/ui/RecordingBar.cpp
    src/shelf/controller/ShelfItemActions.cpp
    src/shelf/import/ImportResolution.cpp
    src/shelf/import/LoadImage.cpp
    src/shelf/import/PdfPages.cpp
    src/shelf/import/PdfReader.cpp
    src/shelf/import/ShelfSources.cpp
    src/shelf/store/FileSystem.cpp
    src/shelf/views/ShelfDropGlass.cpp
    src/shelf/views/ShelfViewEffects.cpp
    src/shelf/views/StatusBadge.cpp
    src/skin/menu/MenuRowRenderer.cpp
    src/skin/toolbar/CustomToolIcons.cpp
    src/skin/toolbar/HUDButtonDrawing.cpp
    src/skin/toolbar/Symbols.cpp
    src/support/UpdateFetch.cpp
    src/support/about/AboutVersionPillButton.cpp
    src/support/feedback/FeedbackUpload.cpp
    tests/annotations/NoteViewsTest.cpp
    tests/app/IdleMemoryReleaseTest.cpp
    tests/app/IslandActionsTest.cpp
    tests/app/IslandWiringTest.cpp
    tests/app/PirkAppTest.cpp
    tests/app/RecordingControlsTest.cpp
    tests/app/ShellGeometryTest.cpp
    tests/app/ShellWiringTest.cpp
    tests/app/StatusMenuFieldsTest.cpp
    tests/app/shortcuts/ShortcutBindingTest.cpp
    tests/app/shortcuts/ShortcutManagerTest.cpp
    tests/capture/selection/SelectionModelTest.cpp
    tests/capture/timed/TimedCaptureTest.cpp
    tests/editor/SmartRedactionTest.cpp
    tests/editor/canvas/CanvasInputTest.cpp
    tests/editor/output/EditorOutputTest.cpp
    tests/editor/tools/CanvasStrokeCommitTest.cpp
    tests/editor/window/EditorToolsTest.cpp
    tests/editor/window/EditorWindowTest.cpp
    tests/foundation/LazyPasteboardTest.cpp
    tests/foundation/MaskColorTest.cpp
    tests/foundation/MemoryReliefTest.cpp
    tests/foundation/RGBABitmapTest.cpp
    tests/foundation/ScreenLookupTest.cpp
    tests/foundation/WeaklyTest.cpp
    tests/inspection/RulerBoxDetectorTest.cpp
    tests/inspection/RulerGeometryTest.cpp
    tests/inspection/TextBlocksTest.cpp
    tests/platform/LoginItemTest.cpp
    tests/platform/ScreensTest.cpp
    tests/recording/media/AudioTimelineTest.cpp
    tests/scroll/InterruptibleSleepTest.cpp
    tests/scroll/ScrollCaptureHUDTest.cpp
    tests/scroll/ScrollMatcherTest.cpp
    tests/shelf/controller/HandOutCopiesTest.cpp
    tests/shelf/controller/HandleDragTest.cpp
    tests/shelf/controller/HandleHintUsageTest.cpp
    tests/shelf/controller/ShelfBreezeTest.cpp
    tests/shelf/controller/ShelfControllerTest.cpp
    tests/shelf/controller/ShelfGesturesTest.cpp
    tests/shelf/controller/ShelfIntakeTest.cpp
    tests/shelf/controller/ShelfPointerTickTest.cpp
    tests/shelf/controller/ShelfSelectionTest.cpp
    tests/shelf/import/FilePosterTest.cpp
    tests/shelf/import/ImportResolutionTest.cpp
    tests/shelf/import/PdfPagesTest.cpp
    tests/shelf/import/PdfReaderTest.cpp
    tests/shelf/import/ShelfSourcesTest.cpp
    tests/shelf/store/CopyAcrossFileSystemsTest.cpp
    tests/shelf/store/FilmStoreDiscardTest.cpp
    tests/shelf/store/PreparedImportTest.cpp
    tests/shelf/store/StoreImportsTest.cpp
    tests/shelf/store/StoreSavingTest.cpp
    tests/shelf/views/ShelfMotionTest.cpp
    tests/shelf/views/ShelfRepaintTest.cpp
    tests/shelf/views/ShelfWindowTest.cpp
    tests/shelf/views/ViewPointerTest.cpp
    tests/skin/toolbar/ToolIdentifiersTest.cpp
    tests/stitching/StitchStandInTest.cpp
)

# vorquell_unity(TARGET): TARGET is compiled in batches when unity builds are on.
function(vorquell_unity target)
  if(NOT VORQUELL_UNITY)
    return()
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${VORQUELL_UNITY_BATCH})
  # GCC takes the files included into a batch for headers, and warns of a class whose member's
  # type is file-local, as it would in a header shared by several files. Here each file is still
  # compiled once.
  target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-Wno-subobject-linkage>)
  set(alone "")
  foreach(file IN LISTS VORQUELL_UNITY_ALONE)
    list(APPEND alone ${PROJECT_SOURCE_DIR}/${file})
  endforeach()
  if(alone)
    set_source_files_properties(${alone} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endif()
endfunction()
