/*
 * Holds the messages as compile-time constants; the PDF and RTF code hands them to VarnelError
 * when it has to stop. The constants are inline, so every source file that includes the header
 * refers to the same variables. Limits are written out as prose and not built from the values the
 * code tests against: the RTF reader compares with FileRules::kTextLimit, while kTextTooLarge
 * spells out 10 MB. Changing a limit therefore means changing its sentence here as well.
 */
#pragma once

// Every user-facing sentence of the conversion library, in one place so that
// tests and views share them.
namespace varnel::texts {

// Names two limits that apply together. At the full 32,768 pixels of width, 80 million pixels
// leave room for a height of 2,441, and a square of 32,768 per side would hold over a thousand
// megapixels.
inline constexpr const char* kImageSize =
    "Choose image dimensions up to 32,768 pixels per side and 80 megapixels total.";
// The two halves surround a number and supply the spacing and punctuation themselves. With 12
// between them the sentence reads "Choose pages between 1 and 12, such as 1, 3-5."
inline constexpr const char* kPagesPrefix = "Choose pages between 1 and ";
inline constexpr const char* kPagesSuffix = ", such as 1, 3-5.";
inline constexpr const char* kUnsafeArchivePath = "The archive contains an unsafe file path.";
inline constexpr const char* kEmptyArchivePath = "The archive contains an empty file path.";

inline constexpr const char* kCropOutside = "The crop must stay inside the image.";
inline constexpr const char* kCropTooSmall = "The crop is too small.";

inline constexpr const char* kCancelled = "The operation was cancelled.";
inline constexpr const char* kLocalEngineFailed = "The local engine could not process this file.";

inline constexpr const char* kReaderNotStarted = "The archive reader could not start.";
inline constexpr const char* kArchiveNotProcessed = "This archive could not be processed.";
inline constexpr const char* kArchiveEmpty = "The archive is empty.";
inline constexpr const char* kTooManyEntries = "Archives are limited to 10,000 entries.";
inline constexpr const char* kLinksRefused = "Archives containing symbolic or hard links are not extracted.";
inline constexpr const char* kSpecialFile = "This archive contains a special file that cannot be extracted.";
// Speaks of a single entry, while kUnpackedTooLarge speaks of the total. Two entries of 1.5 GB
// each stay below this figure but reach 3 GB against the other.
inline constexpr const char* kEntryTooLarge = "An archive entry exceeds the 2 GB limit.";
inline constexpr const char* kUnpackedTooLarge = "Unpacked archives are limited to 2 GB.";
inline constexpr const char* kExpandsTooMuch = "This archive expands too much to be extracted safely.";
inline constexpr const char* kDuplicatePaths = "This archive contains duplicate file paths.";
inline constexpr const char* kFolderUnreadable = "This folder cannot be read.";
inline constexpr const char* kFolderHasLinks = "Folders containing symbolic links cannot be archived.";
// Joins a size limit and a count limit in one sentence, so it fits both a folder of 12,000 tiny
// files and a folder with one 3 GB file.
inline constexpr const char* kCreationLimit = "Archive creation is limited to 2 GB and 10,000 files.";
inline constexpr const char* kNothingToArchive = "The folder has no files to archive.";
inline constexpr const char* kWriterNotStarted = "The archive writer could not start.";
inline constexpr const char* kGzipOneFile = "GZIP contains one file. Choose ZIP or TAR.GZ for a folder.";
inline constexpr const char* kOutsideFolder = "A file is outside the selected folder.";

inline constexpr const char* kImageNotDecoded = "This image cannot be decoded by the system.";
inline constexpr const char* kNotEnoughMemory = "Not enough memory for this image.";
inline constexpr const char* kInvalidAspect = "Choose a valid aspect ratio.";
inline constexpr const char* kCropNotCreated = "This crop could not be created.";
// One of three wordings for a missing media engine, beside kMediaEngineMissingRebuild and
// kMediaEngineMissingForJoin. The sentences differ, so replacing one constant with another changes
// what the user reads.
inline constexpr const char* kMediaEngineMissing = "The bundled media engine is missing.";
inline constexpr const char* kOutputFormatUnavailable = "The system cannot create this output format.";
inline constexpr const char* kEncodeFailed = "Could not encode the image. Try PNG or JPG.";
// Both ranges include their ends, so one column and a spacing of 0 are valid choices by this
// wording.
inline constexpr const char* kCollageLayout = "Choose 1-4 columns and spacing from 0 to 100.";

inline constexpr const char* kImageNotEmbeddable = "This image cannot be embedded in a PDF.";
// Used by PDFDocument::write when qpdf fails and by PDFSurfaceFile::finish when cairo reports an
// error. A failed rename in finish() goes through throwFileError instead.
inline constexpr const char* kPDFNotSaved = "The PDF could not be saved.";
// Can surface after PDFDocument::open has succeeded: poppler opens the file separately on the
// first page access, and an index without a page gives this message too.
inline constexpr const char* kPDFNotOpened = "This PDF could not be opened, or requires a password.";
inline constexpr const char* kPDFNoPages = "This PDF has no pages.";
// For RTF the limit is applied to the decoded UTF-8 text and not to the file, so a large file made
// up mostly of pictures can still pass.
inline constexpr const char* kTextTooLarge = "Text files are limited to 10 MB.";
inline constexpr const char* kTextNotUTF8 = "This text file is not UTF-8 encoded.";
// RTFText throws this when the opening bytes are not "{\rtf". A file that merely ends too early is
// not refused but yields the text read so far.
inline constexpr const char* kRTFUnreadable = "This RTF file could not be read.";
inline constexpr const char* kPDFWriterNotStarted = "The PDF writer could not start.";
inline constexpr const char* kTextNotLaidOut = "The text could not be laid out on the page.";
inline constexpr const char* kPageNotRendered = "This PDF page could not be rendered.";
inline constexpr const char* kNoSelectableText = "This PDF has no selectable text. OCR is not included yet.";
inline constexpr const char* kNoQRCodes = "No QR codes were found in these pages.";

inline constexpr const char* kMediaEngineMissingRebuild = "The media engine is missing. Rebuild Varnel with FFmpeg bundled.";
inline constexpr const char* kMediaEngineMissingForJoin = "The media engine is missing.";
inline constexpr const char* kStartOutsideFile = "The start time must be within the file.";
inline constexpr const char* kEndOutsideFile = "Choose an end time after the start and within the file.";
inline constexpr const char* kSpeedChoice = "Choose 0.5, 1.5, or 2 times speed.";
inline constexpr const char* kInvalidCropRatio = "Choose a valid crop ratio.";
inline constexpr const char* kVideoNotReadableForCrop = "The system could not read this video for cropping.";
inline constexpr const char* kNoCoverImage = "Choose a still image for the video.";
inline constexpr const char* kSplitTimes = "Enter unique split times in seconds, within the video's duration.";

inline constexpr const char* kChooseSupportedFile = "Choose a supported file first.";
inline constexpr const char* kToolMismatch = "These files or settings do not match the chosen tool.";
inline constexpr const char* kAtLeastTwoFiles = "Choose at least two files for this tool.";
inline constexpr const char* kInvalidOutputFormat = "Choose a valid output format.";
inline constexpr const char* kNoQRCodesInImage = "No QR codes were found in this image.";
inline constexpr const char* kAlreadyAFolder = "This is already a folder. Choose a format to archive it.";
inline constexpr const char* kEmptyResult = "The engine produced an empty file. Check the selected time range.";
inline constexpr const char* kTooManyNames = "Too many files with this name already exist in the output folder.";

}  // namespace varnel::texts
