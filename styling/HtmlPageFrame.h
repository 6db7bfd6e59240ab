#pragma once
// The frame of a whole HTML page (document type, html element, head with title, content type and
// the serve-time script tags) and the taking apart of the author's body attributes.
#include <string>
#include <string_view>

namespace oxbrow {

// The HTML 4.01 Transitional document around the body: the html element carries the "<#LANG>"
// page tag, or for an Office document (e-mails) the XHTML, VML and Office namespaces and, at the
// end of the head, the table style and the Office document settings. The title is written with
// its double quotes, "<" and ">" as entities. Unless noScripts, the head carries the page tags
// "<#ScriptEvalCondition>", "<#PrintScript>", "<#GotoScript>" and "<#DownloadDocumentScript>";
// extraHead follows them unchanged. The body is followed by "</html>".
std::string BuildHtmlPage(std::string_view body, std::string_view title, bool office,
                          std::string_view extraHead, bool noScripts);

// Takes the onload attribute out of the attributes of a page body (text the survey's author
// typed): `script` receives its value without quotes and CR LF, `rest` the other attributes.
// Attribute names are recognised as whole names followed by "=", whatever their case. A quoted
// value ends at its closing quote; an unquoted one before the next body attribute (class, dir,
// id, title, xml:lang, xmlns, the mouse, key and unload events, background, bgcolor, text, link,
// vlink, alink) or at the end. Without an onload attribute the script is empty and the rest is
// the text unchanged.
void ExtractOnLoadAttribute(std::string_view text, std::string& script, std::string& rest);

} // namespace oxbrow
