#include <lcms2.h>
#include <stdio.h>
#include <stdlib.h>
static cmsHTRANSFORM rgb2lab, lab2rgb;
static int a2b(const cmsUInt16Number In[], cmsUInt16Number Out[], void* c) {
  double C=In[0]/65535.0,M=In[1]/65535.0,Y=In[2]/65535.0,K=In[3]/65535.0;
  double rgb[3]={(1-C)*(1-K),(1-M)*(1-K),(1-Y)*(1-K)};
  cmsCIELab lab; cmsDoTransform(rgb2lab,rgb,&lab,1);
  cmsFloat2LabEncodedV2(Out,&lab); return 1;
}
static int b2a(const cmsUInt16Number In[], cmsUInt16Number Out[], void* c) {
  cmsCIELab lab; cmsLabEncoded2FloatV2(&lab,In);
  double rgb[3]; cmsDoTransform(lab2rgb,&lab,rgb,1);
  for(int i=0;i<3;i++){ if(rgb[i]<0)rgb[i]=0; if(rgb[i]>1)rgb[i]=1; }
  double mx=rgb[0]; if(rgb[1]>mx)mx=rgb[1]; if(rgb[2]>mx)mx=rgb[2];
  double K=1-mx; double d=1-K;
  for(int i=0;i<3;i++){ double v = d>0 ? (d-rgb[i])/d : 0; Out[i]=(cmsUInt16Number)(v*65535+0.5);} 
  Out[3]=(cmsUInt16Number)(K*65535+0.5); return 1;
}
int main(int argc,char**argv){
  cmsHPROFILE srgb=cmsCreate_sRGBProfile(), lab=cmsCreateLab2Profile(NULL);
  rgb2lab=cmsCreateTransform(srgb,TYPE_RGB_DBL,lab,TYPE_Lab_DBL,INTENT_RELATIVE_COLORIMETRIC,0);
  lab2rgb=cmsCreateTransform(lab,TYPE_Lab_DBL,srgb,TYPE_RGB_DBL,INTENT_RELATIVE_COLORIMETRIC,0);
  cmsHPROFILE p=cmsCreateProfilePlaceholder(NULL);
  cmsSetProfileVersion(p,2.1);
  cmsSetDeviceClass(p,cmsSigOutputClass); cmsSetColorSpace(p,cmsSigCmykData); cmsSetPCS(p,cmsSigLabData);
  cmsSetHeaderRenderingIntent(p, INTENT_PERCEPTUAL);
  cmsPipeline* A=cmsPipelineAlloc(NULL,4,3);
  cmsStage* s=cmsStageAllocCLut16bit(NULL,7,4,3,NULL); cmsStageSampleCLut16bit(s,a2b,NULL,0);
  cmsPipelineInsertStage(A,cmsAT_BEGIN,s);
  cmsPipeline* B=cmsPipelineAlloc(NULL,3,4);
  cmsStage* t=cmsStageAllocCLut16bit(NULL,11,3,4,NULL); cmsStageSampleCLut16bit(t,b2a,NULL,0);
  cmsPipelineInsertStage(B,cmsAT_BEGIN,t);
  cmsWriteTag(p,cmsSigAToB0Tag,A); cmsWriteTag(p,cmsSigBToA0Tag,B);
  cmsWriteTag(p,cmsSigMediaWhitePointTag,cmsD50_XYZ());
  cmsMLU* d=cmsMLUalloc(NULL,1); cmsMLUsetASCII(d,"en","US","qrcl test CMYK"); cmsWriteTag(p,cmsSigProfileDescriptionTag,d);
  cmsMLU* r=cmsMLUalloc(NULL,1); cmsMLUsetASCII(r,"en","US","No copyright, test data"); cmsWriteTag(p,cmsSigCopyrightTag,r);
  cmsSaveProfileToFile(p,"test_cmyk.icc");
  // gray profile gamma 2.2 D65
  cmsToneCurve* g=cmsBuildGamma(NULL,2.2);
  cmsHPROFILE gp=cmsCreateGrayProfile(cmsD50_xyY(),g); cmsSetProfileVersion(gp,2.1);
  cmsMLU* d2=cmsMLUalloc(NULL,1); cmsMLUsetASCII(d2,"en","US","qrcl test gray"); cmsWriteTag(gp,cmsSigProfileDescriptionTag,d2);
  cmsSaveProfileToFile(gp,"test_gray.icc");
  return 0;
}
