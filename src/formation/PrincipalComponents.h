#pragma once
// Principal components of two to ten line traces: the covariance matrix of the logs
// over the depths where all of them have data is decomposed, and each such depth gets
// the projections of its centred sample onto the principal axes, one new log
// ("Component 1", ...) per axis, the axis of the largest variance first.
#include <string>
#include <vector>

#include <Eigen/Core>

namespace sq {

class CStrataquillDoc;
class CMessageSink;

// The dialog's checks on the ten log choices ("" = empty row), in order; empty when
// the computation may go ahead.
std::vector<std::string> ValidatePrincipalComponentLogs(const std::vector<std::string>& logNames);

// Principal axes of a symmetric covariance matrix, single precision: the columns of
// axes are unit vectors ordered by falling variance, each turned so that its entry of
// largest magnitude is positive. False when the decomposition did not converge.
bool PrincipalAxes(const Eigen::MatrixXf& covariance, Eigen::MatrixXf& axes, Eigen::VectorXf& variances);

// Adds the component logs for the chosen logs (names as validated) to the document.
// False, with a message and nothing added, when no depth has data in every log.
bool RunPrincipalComponents(CStrataquillDoc& doc, const std::vector<std::string>& logNames, CMessageSink& sink,
                            std::vector<std::string>* addedNames = nullptr, Eigen::VectorXf* variances = nullptr);

}  // namespace sq
