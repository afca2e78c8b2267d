#pragma once
// Where the sonic plot contents (mode velocity, first arrivals) report what happens
// while the user works in the plot view: the program installs its message boxes; until
// something is installed the messages are dropped. A run from the command line or a
// test gives its own sink to the content instead.
namespace sq {

class CMessageSink;

// The installed sink, or one that drops every message.
CMessageSink& PlotContentSink();
// Installs a sink (null: none); returns the previous one.
CMessageSink* SetPlotContentSink(CMessageSink* sink);

}  // namespace sq
