# Weighted residual sums of squares of the logistic fixtures of StandardCurveFitTest.cpp at the optimum, with R's nls
# (Debian r-base-core 4.2) started from the SciPy parameters. Not run by the build: Rscript tests/calc/curve_residuals_check.R
# Prints each case's sum (sum of w * (y - f(x))^2), whether nls met its tolerance, and the tolerance it reached.
d <- list(
inc4=list(x=c(0,0,0.5,0.5,1,1,2.5,2.5,5,5,10,10,25,25,50,50), y=c(0.0619,0.0586,0.1362,0.1296,0.2356,0.2294,0.5511,0.5286,0.9845,0.9522,1.6080,1.5561,2.3606,2.2351,2.6254,2.5161)),
dec4=list(x=c(0,0,0.05,0.05,0.15,0.15,0.45,0.45,1.35,1.35,4.05,4.05), y=c(1.7815,1.8851,1.7176,1.7782,1.4999,1.5289,1.0823,1.1392,0.6305,0.6598,0.3188,0.3282)),
inc5=list(x=c(0.78,0.78,1.56,1.56,3.125,3.125,6.25,6.25,12.5,12.5,25,25,50,50,100,100), y=c(0.0902,0.0933,0.1110,0.1131,0.1712,0.1802,0.3442,0.3602,0.7189,0.7402,1.3036,1.3899,1.9381,2.0095,2.3639,2.5014)),
dec5=list(x=c(0,0,0.1,0.1,0.3,0.3,0.9,0.9,2.7,2.7,8.1,8.1,24.3,24.3), y=c(2.1670,2.2088,1.8575,1.9551,1.5351,1.6065,0.9794,1.0084,0.4773,0.5089,0.2376,0.2463,0.1633,0.1728)))
cases <- list(
 list("inc4 4PL none","inc4",4,"none",c(0.06737,1.301,8.614,2.835,1)),
 list("inc4 4PL 1/y2","inc4",4,"1/y2",c(0.06008,1.258,8.85,2.872,1)),
 list("dec4 4PL none","dec4",4,"none",c(1.843,1.065,0.5984,0.1298,1)),
 list("dec4 4PL 1/y","dec4",4,"1/y",c(1.844,1.046,0.6111,0.1146,1)),
 list("inc5 5PL none","inc5",5,"none",c(0.07989,1.592,18.4,3.028,0.5796)),
 list("inc5 5PL 1/y","inc5",5,"1/y",c(0.07984,1.593,18.31,3.03,0.5754)),
 list("dec5 5PL none","dec5",5,"none",c(2.186,0.9235,1.447,0.1504,1.751)),
 list("dec5 5PL 1/y2","dec5",5,"1/y2",c(2.185,0.9315,1.33,0.1468,1.653)))
for (cs in cases) {
  x <- d[[cs[[2]]]]$x; y <- d[[cs[[2]]]]$y
  w <- switch(cs[[4]], none=rep(1,length(y)), "1/y"=1/y, "1/y2"=1/y^2)
  p <- cs[[5]]
  if (cs[[3]] == 4) {
    f <- nls(y ~ d + (a - d)/(1 + (x/exp(lc))^exp(lb)), start=list(a=p[1],d=p[4],lc=log(p[3]),lb=log(p[2])), weights=w, control=nls.control(tol=1e-7, maxiter=1000, minFactor=1e-12, warnOnly=TRUE))
  } else {
    f <- nls(y ~ d + (a - d)/(1 + (x/exp(lc))^exp(lb))^exp(lg), start=list(a=p[1],d=p[4],lc=log(p[3]),lb=log(p[2]),lg=log(p[5])), weights=w, control=nls.control(tol=1e-7, maxiter=1000, minFactor=1e-12, warnOnly=TRUE))
  }
  cat(sprintf("%-16s %.15g %s %g\n", cs[[1]], deviance(f), f$convInfo$isConv, f$convInfo$finTol))
}
