// The instant replay: the last (at most) 30 drawn frames.
#pragma once

void ResetReplay();
void CaptureReplayFrame();  // a step of DrawFrame while replayCaptureOn
void PlayReplay();
