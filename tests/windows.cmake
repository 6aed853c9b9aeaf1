# The tests of the Windows build, run under Wine by scripts/windows: those whose support code
# and fixtures exist for Windows. Left out, and why:
# - every test that draws its PDFs with cairo (tests/support/pdf_writer.cpp): cairo is not among
#   the Windows libraries (pipeline/import, pipeline/page_cleaning, platform/pdf/pdf_outline,
#   cli/chapters, cli/convert, cli/tailored_import, stress/long_import, and the window tests
#   that import);
# - every test that starts sorrelin-cli as a child process (tests/support/run_process.cpp uses
#   posix_spawn and a pseudo-terminal): cli/usage, and cli/* above;
# - the tests that change POSIX-only process state (tests/support/process_state.h: a file size
#   limit standing for a full disk, setenv) or measure it (/proc, getrusage):
#   platform/atomic_file, platform/speech/offline/offline_speech, stress/many_chapters;
# - the offline voice's worker processes (POSIX sockets and posix_spawn, and espeak-ng):
#   platform/speech/offline/speech_workers, cli/resume;
# - the window tests (tests/support/gui/ drives the GTK window on an X display), and those of
#   the window program without a display or ended by a signal (app/*);
# - the tests of interruption by POSIX signals (platform/interruption, cli/interruption) and
#   the other tests that start sorrelin-cli (cli/edit_file, cli/home_folder);
# - one case that needs the local speech service's HTTPS side (made with the openssl tool and
#   OpenSSL's TLS; the Windows libraries have libcrypto only), and the cases that speak with the offline voice when espeak-ng is missing:
#   scripts/windows leaves those out by name;
# - layers.CliLinksNoWindowToolkit reads `ldd`; the Windows programs are static.
set(SORRELIN_WINDOWS_TESTS
  platform/atomic_file_win_test
  platform/file_names_test
  platform/home_directory_test
  platform/speech/speech_engines_test
  platform/speech/online/batchexecute_test
  platform/speech/online/mp3_join_test
  platform/speech/online/online_settings_test
  platform/speech/online/online_speech_test
  platform/speech/online/text_parts_test
  platform/speech/offline/mp3_encoder_test
  platform/tags/mp3_tag_test
  pipeline/audio_convert_test
  pipeline/chapters_test
  pipeline/hyphen_joining_test
  pipeline/ordered_rendering_test
  pipeline/page_numbers_test
  pipeline/text_file_test)
# What those tests' support needs of tests/support/.
set(SORRELIN_WINDOWS_TEST_SUPPORT
  support/expect_error.cpp
  support/mp3_maker.cpp
  support/mp3_probe.cpp
  support/process_state.cpp
  support/recording_speech_client.cpp
  support/scratch_dir.cpp
  support/translate_server.cpp)
