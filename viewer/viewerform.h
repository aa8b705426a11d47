// The viewer's window: a form filled by a display control (aligned to the
// whole client area) that shows the pictures given one at a time (or a
// capture), with the keys of viewerkeys.h, an optional navigator anchored in
// the top right corner and a text memo over the picture. The title names the
// picture, its size, the page and the zoom.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "imaging/view/display/imagingview.h"
#include "imaging/view/vect/imvect.h"
#include "viewer/viewerview.h"
#include "platform/ui/forms.h"
#include "viewer/viewerargs.h"
#include "viewer/viewerpictures.h"
#include "viewer/viewerreader.h"

class TIMTextControl;

// Writes "viewer: " and Text as one line on standard error, every control
// character and byte that is no UTF-8 shown as \xNN: a file name there may
// hold an escape sequence that would act on the terminal.
void SayOnStandardError(const std::string& Text);

class TViewerForm : public TForm {
 public:
  explicit TViewerForm(const TViewerArgs& Args);
  ~TViewerForm() override;

  // Lists the pictures and shows the first that can be read (by content)
  // or opens the capture; each picture that cannot be read on the way says
  // why in one line on standard error. False when nothing can be shown,
  // with the first reason in the window.
  bool Open();
  // The reader every picture is read by (the form makes one of its own),
  // which may be reading the first picture already, started while the
  // window system started: Open takes that picture when it is the first
  // picture, read as the window asks.
  void SetReader(std::unique_ptr<TPictureReader> Reader) { reader_ = std::move(Reader); }
  // A read that ends within this many milliseconds shows its picture
  // without the window saying that it loads (nor going on meanwhile).
  uint32_t QuickReadMs = 50;
  // How the window asks for its pictures: fitted into its view, colours
  // managed unless --no-profile.
  TPictureRequest PictureRequest();

  TViewerView& View() { return *view_; }
  TImagingView* Navigator() { return navigator_; }
  TIMTextControl* Memo() { return memo_; }

  // ---- What the keys do ----
  // False (the mode as it was) when the mode needs the whole picture and it
  // cannot be read.
  bool SetMode(TIMMouseInteract Mode);
  // The objects over the picture: selecting and editing them, or drawing
  // the next kind of the drawing tools (each call picks the next one and
  // says its name); DropObjects hides the selected objects.
  void EditObjects();
  void NextDrawTool();
  void DropObjects();
  void AddSquareLayer();
  // R in the layers mode: the grips resize the layers, or turn them; says
  // which is in force now.
  void SwitchLayerTurning();
  void ToggleNavigator();
  void ToggleMemo();
  void Deselect();
  void ZoomBy(double Factor);
  // Plays the transition effect from the picture shown to the --second
  // picture (and back on the next call), ending on the new picture as it is
  // drawn when opened, which the title names from then on; NextEffect
  // chooses the effect after the current one and says its name.
  void PlayTransition();
  void NextEffect();
  int32_t Effect() const { return effect_; }
  // F: the picture fills the window, and keeps doing so as the window
  // changes size until the next zoom.
  void Fit();
  // The pictures: Step forward or back in the list (Space, Backspace);
  // pages of a file with several images (Page Down, Page Up). Leaving a
  // picture leaves what is drawn over it behind, asking first when that is
  // not saved (see MayLeavePicture); so does PlayTransition.
  void NextPicture(int32_t Step);
  void NextPage(int32_t Step);
  // The arrows: pan a picture larger than the window; Left and Right step
  // to the previous and next picture while the width fits.
  void Arrow(uint16_t Key);
  // Escape: drops the selection, else leaves the mode for the plain view,
  // else quits.
  void Escape();
  // A JPEG larger than twice the window is first read reduced to about the
  // size it is fitted to (see TPictureRequest); this reads it whole, keeping
  // what the window shows, before anything that needs its every pixel:
  // zooming in past what was read, the modes other than panning, saving.
  // The whole picture is read from the file as it is now: one changed since
  // it was shown (written anew, or another file in its place) is read when
  // its picture has the size of the one shown, which it then replaces, and
  // the window says so. False when it cannot be read (the file is gone, is
  // damaged, or its picture now has another size): the picture stays as it
  // was read, and the window and standard error say why Purpose ("to save
  // it") cannot be done; later calls for the same picture say so again
  // without reading.
  bool ReadWholePicture(const std::string& Purpose = "");
  // A picture that cannot be read: the window says why, so does standard
  // error, and the program will end with status 1.
  void ShowReadFailure(const std::string& File, const std::string& Reason);
  // The picture shown was read reduced.
  bool PictureReduced() const { return reduced_; }
  // Objects or layers drawn over the picture since it was shown or saved,
  // or text in the memo (which nothing saves).
  bool HasUnsavedWork();
  // Whether the window may close: yes, unless there is unsaved work and the
  // person was not asked yet; then the question shows in the window (and
  // on standard output) and the next Escape, Ctrl+Q or close (the window's
  // close button too) quits, any other key goes on. A signal ending the
  // program does not ask.
  bool MayClose();
  bool QuitQuestionShown() const { return quitAsked_; }
  // Whether the picture shown may give way to another: yes, unless objects
  // or layers drawn over it are not saved and the person was not asked yet;
  // then the question shows in the window (and on standard output), naming
  // the key pressed and where it leads (Leaving: "shows the next picture"),
  // and the same key again leaves without them, any other key stays.
  bool MayLeavePicture(const std::string& Leaving);
  bool LeaveQuestionShown() const { return leaveAsked_; }
  const std::vector<std::string>& Pictures() const { return pictures_; }
  size_t PictureIndex() const { return current_; }
  int32_t Page() const { return page_; }
  // Pages of the file shown; 0 while its reader tells no count.
  int32_t PageCount() const { return pageCount_; }
  // The file shown: the list's current picture, or the --second picture
  // after a transition to it.
  const std::string& ShownFile() const;
  // The damage note of the picture shown ("" when it was read whole).
  const std::string& Damage() const { return damage_; }
  // Some picture could not be shown during the run.
  bool HadErrors() const { return hadErrors_; }
  // Saves to --out through the I/O component (format by extension) and
  // prints the path; says why not over the picture until the next key and
  // on standard error.
  bool Save();
  // The last save to --out failed or was refused (the program then ends
  // with status 3).
  bool SaveFailed() const { return saveFailed_; }
  // Opens the parameters dialog for the kind of the --out file's extension
  // and saves with the parameters chosen when it closes with OK.
  bool SaveWithParameters();
  // F1: the keys in the window (until the next key) and on standard output.
  void PrintKeys();
  // Closes the window unless the question about unsaved work stops it.
  void Quit();
  bool QuitAsked() const { return quit_; }
  // What the actions print (standard output by default).
  std::function<void(const std::string&)> Print;

 protected:
  void Resize() override;
  // The picture takes the keyboard when the window is shown.
  void Activate() override;

 private:
  void ViewKeyDown(uint16_t& Key, TShiftState Shift);
  void ViewKeyPress(uint32_t& Key);
  void MemoKeyDown(uint16_t& Key, TShiftState Shift);
  void Layout();
  // Shows page Page of picture Index; false (with the message in the
  // window and on standard error) when it cannot.
  bool ShowPicture(size_t Index, int32_t Page);
  // Whether a picture of one pixel is drawn: yes while a picture that was
  // read shows, not for the empty view's placeholder.
  void DrawOnePixelPictures(bool Yes);
  // Back to one layer and no objects, as a new picture starts.
  void ClearOverlays();
  // Layers over the picture or objects that are drawn.
  bool HasOverlays();
  bool MemoHasText() const;
  // Keeps the load's damage note for the title and says it on standard error.
  void NoteDamage(const std::string& File, const TPictureLoad& Load);
  // Objects or layers drawn over the picture and not saved.
  bool DrawnWorkUnsaved();
  // Shows a question in the window and on standard output.
  void Ask(const std::string& Question);
  // Says Text over the picture ("" says nothing), followed by the question
  // while one waits for its answer.
  void Say(const std::string& Text);
  // The I/O component that saves what is seen: the view's for the picture
  // alone; with layers or objects over it, one holding their composition
  // with parameters of its own (the file's metadata does not describe the
  // new picture), which P sets and later saves keep.
  TImagingIO& SavingIO();
  // Reads image Page of File with Request through the reader; the picture
  // waits in the reader for HandOver. The window goes on meanwhile (in a
  // real window; headless runs wait for the read): it is drawn, its title
  // says "loading", Escape (once it has left a mode), Ctrl+Q and the close
  // button quit (the read is given up), and other keys and the mouse are
  // not taken, so that steps pressed during a long read do not go on past
  // pictures never seen. False when the window closed or the program is ending before
  // the read ended: it is given up.
  bool ReadPicture(const std::string& File, int32_t Page, const TPictureRequest& Request, TPictureLoad& Load);
  // The picture read goes to the view's I/O component.
  void TakePicture();
  // Says Text over the picture until the next key, and on standard error.
  void Notify(const std::string& Text);
  // A window grown past a reduced picture's size shows the whole picture.
  void FollowWindowSize();
  // A mode other than panning is in force (the mouse selects, zooms, moves
  // layers or draws or edits objects).
  bool InMode();
  // Back to panning, what the mouse was doing given up.
  void LeaveMode();
  // A picture read reduced while a mode is in force is read whole, as the
  // mode's key reads it; when it cannot be, the window goes back to panning.
  void KeepModeOnWholePicture();
  void MarkUnsaved();
  void ForgetQuestion();
  void UpdateCaption();

  TViewerArgs args_;
  TViewerView* view_ = nullptr;  // owned by the form, as are the two below
  TImagingView* navigator_ = nullptr;
  TIMTextControl* memo_ = nullptr;
  bool quit_ = false;
  bool showingSecond_ = false;
  int32_t effect_ = 1;
  int32_t drawTool_ = -1;  // none chosen yet
  std::vector<std::string> pictures_;
  size_t current_ = 0;
  int32_t page_ = 0;
  int32_t pageCount_ = 0;
  int32_t listPage_ = 0;    // the list picture's page while the --second one shows
  std::string damage_;
  bool shown_ = false;      // the current picture could be read
  bool hadErrors_ = false;
  bool saveFailed_ = false;   // the last save did not write --out
  bool swallowChar_ = false;  // the key just handled also types a character
  bool unsaved_ = false;      // objects or layers changed since shown or saved
  bool quitAsked_ = false;    // the question about unsaved work shows
  bool leaveAsked_ = false;   // the question about leaving the picture shows
  const TViewerKey* leaveKey_ = nullptr;   // the key it asks about
  const TViewerKey* keyActing_ = nullptr;  // the key whose action runs
  bool captionHeld_ = false;  // a transition is revealing the picture the title will name
  bool reduced_ = false;      // the picture was read reduced for the fit
  int32_t pictureWidth_ = 0, pictureHeight_ = 0;  // its own size, upright
  TFileStamp stamp_;          // the file shown, as it was read
  std::string wholeRefused_;  // why the picture read reduced cannot be read whole ("" until it was tried)
  bool loading_ = false;
  std::string loadingFile_;   // the file being read while loading_
  std::string said_;          // what the window says over the picture, the question aside
  std::string question_;      // the question waiting for its answer ("" when none)
  std::string notice_;        // what Notify shows over the picture until the next key
  std::string lastNotice_;    // what Notify said last
  std::unique_ptr<TPictureReader> reader_;
  std::unique_ptr<TIMBitmap> composition_;        // what SavingIO last composed
  std::unique_ptr<TImagingIO> compositionSaver_;  // saves it; freed before it
};
