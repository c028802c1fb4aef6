<?xml version="1.0" encoding="utf-8"?>
<!-- Vignettes: short articles, their title and body. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
	<xsl:include href="../_tdl_common.xsl"/>
	<xsl:include href="../_tdl_platform.xsl"/>

	<xsl:template match="vignette">
		<html>
			<xsl:call-template name="head"><xsl:with-param name="title" select="@name"/></xsl:call-template>
			<body>
				<div class="basestyle">
					<div class="pagetitle"><xsl:value-of select="@name"/></div>
					<div class="bodytext"><xsl:apply-templates select="body"/></div>
					<xsl:call-template name="footer"/>
				</div>
			</body>
		</html>
	</xsl:template>
	<xsl:template match="body"><xsl:apply-templates/></xsl:template>
</xsl:stylesheet>
